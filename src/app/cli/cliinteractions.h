#pragma once
#include "app/cli/clioptions.h"
#include "clinical/interactionengine.h"

#include <QJsonObject>

namespace tavrex {

// tavrex-cli interactions [--db PATH] [--trace] [--json] CODE...
int cliInteractions(const CliArgs &args);
// tavrex-cli drug-interactions [--db PATH] [--json] CODE
int cliDrugInteractions(const CliArgs &args);

// One result entry with its fields named: "entry" (the line as the text form
// prints it), "level" (number), "pair", "kind" ("I" or "P"), then for "I"
// ingredient1, ingredient2, textId, literatureId, interactionId, corrected
// and for "P" direction, effectKind, ingredientPairs.
QJsonObject interactionEntryJson(const QString &entry);
// The check as the text form has it: results, min, qmtId1, qmtId2,
// literature, and trace when given.
QJsonObject interactionCheckJson(const InteractionCheck &check, const InteractionTrace *trace = nullptr);

} // namespace tavrex
