#pragma once
// Manual pages (man(7) roff) and the bash completion, made from the same
// tables the programs' --help texts come from, so that they never disagree.
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrex {

struct ManItem {
    QString term; // shown in bold ("--db PATH")
    QString text; // plain text; a blank line starts a new paragraph
};

struct ManSection {
    QString title; // "OPTIONS"
    QString text;  // paragraphs before the items; a blank line starts a new one
    QList<ManItem> items;
};

struct ManPage {
    QString name;     // "tavrex-cli"
    QString summary;  // the NAME line's text after the dash
    QStringList synopsis;
    QList<ManSection> sections;
};

// The page in man(7) roff, section 1, dated by nothing (reproducible).
QString manPageRoff(const ManPage &page, const QString &version);

// One line of text made safe for roff: backslashes, hyphens of options and
// a leading dot or quote escaped.
QString roffText(const QString &text);

// A bash completion script for a program with sub-commands: the options
// before a command, the command names, and each command's options.
struct CompletionCommand {
    QString name;
    QStringList options;      // "--db", "--json"
    QStringList fileOptions;  // options whose value is a file name
};
QString bashCompletion(const QString &program, const QStringList &globalOptions,
                       const QList<CompletionCommand> &commands);

} // namespace tavrex
