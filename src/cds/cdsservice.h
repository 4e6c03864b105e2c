#pragma once
// The decision-support service over the interaction engine: the list of its
// services, and the cards answering a hook request.
//
//   CdsService service(&db, options);
//   service.discovery()                 {"services": [...]}
//   service.answer(request)             {"cards": [...]} as compact JSON text
//
// A medicine is named by a nine-digit TTT code under one of the TTT code
// systems of the options, or by an ATC code (http://www.whocc.no/atc), which
// stands for the packs carrying it: one pack per ingredient code (the first
// by QMT id). The medicines go through getInteractions() together, the
// patient's active medications after the draft orders; a card is made for
// each pair of medicines the check reports, at the pair's most severe level,
// when at least one of the two is a draft order (order-sign) or a selected
// order (order-select).
#include "cds/cdsrequest.h"
#include "clinical/interactionengine.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tavrex {

class Database;

inline constexpr QLatin1StringView cdsAtcSystem{"http://www.whocc.no/atc"};
inline constexpr QLatin1StringView cdsDefaultTttSystem{"https://tavrex.hu/fhir/CodeSystem/ttt"};

struct CdsOptions {
    QStringList tttSystems{QString(cdsDefaultTttSystem)};
    QString referenceDate; // "YYYY.MM.DD" of the reference file
};

// The options from the settings: [cds] TttCodeSystems (separated by blanks,
// "," or ";"; the default system when empty).
CdsOptions cdsOptionsFromSettings();

class CdsService {
public:
    CdsService(Database *db, const CdsOptions &options);

    // The service ids, each the name of its hook.
    static QStringList serviceIds();
    static QJsonObject discovery();

    // The answer to a request read by readCdsRequest(), as compact JSON
    // (written directly: a long list gives hundreds of cards).
    QByteArray answer(const CdsRequest &request);

    // "Tavrex, ..." with the reference file's date.
    QString sourceLabel() const;

    // Level below which a finding counts as contraindicated ("critical").
    static constexpr int criticalBelow = 4;

private:
    struct Medicine;
    struct Resolved {
        QStringList engineCodes; // TTT code, or QMT ids of the ATC's packs
        QString name;
    };
    bool resolveTtt(const QString &code, Resolved *out);
    bool resolveAtc(const QString &code, Resolved *out);
    QString levelName(int level);
    QString interactionText(const QString &textId);
    QString literature(const QString &literatureId);
    // The card of a pair of medicines as JSON, from the pair's result entries.
    const QByteArray &pairCard(const QStringList &allResults, const QList<int> &entries, const QString &code1,
                               const QString &code2, const QString &name1, const QString &name2);
    const QByteArray &sourceJson();
    QString composePairDetail(int level, const QStringList &results, const QString &code1, const QString &code2);

    Database *m_db;
    CdsOptions m_options;
    InteractionEngine m_engine;
    // Only what the reference file knows is kept (bounded by the file).
    QHash<QString, Resolved> m_ttt;
    QHash<QString, Resolved> m_atc;
    QHash<int, QString> m_levels;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_literature;
    static constexpr qsizetype maxKeptCards = 20000;
    QHash<QString, QByteArray> m_cards; // the names and the pair's entries -> card
    QByteArray m_sourceJson;            // {"label": ...}
};

} // namespace tavrex
