#pragma once
// The knowledge pages of a diagnosis: protocols, family-doctor articles,
// laboratory tests and patient-information chapters, each kind with an index
// of everything available. Every page is written into tempDir() under its
// fixed name; the functions give its path. Errors go to the diary and give
// no page.
#include "diagnoses/bnogridrules.h"
#include "diagnoses/documentfolders.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

class Database;
class Query;

// The diagnosis a knowledge action works on (the grid's current row).
struct DiagnosisRow {
    QString code;
    QString name;
    QString hasSzakmaiProt;
    QString hasFinProt;
    QString hasJogSzabaly;
    QString hasGpUpdate;
    QString hasMsdArticle;
};

// How the window shows a kind of knowledge: the viewer's caption for the
// pages of a diagnosis and for the index, the question asked when the
// diagnosis has none, and the viewer's extra button.
struct KnowledgeView {
    QString caption;
    QString indexCaption;
    QString question;
    QString buttonLine;
};
KnowledgeView knowledgeView(bno::Action action);
inline constexpr int knowledgePageWidth = 740;
inline constexpr int knowledgeIndexWidth = 790;

class KnowledgePages {
    Q_DECLARE_TR_FUNCTIONS(KnowledgePages)

public:
    KnowledgePages(Database *db, DocumentFolders folders) : m_db(db), m_folders(std::move(folders)) {}
    const DocumentFolders &folders() const { return m_folders; }

    // What a diagnosis's page came to.
    struct Outcome {
        enum Kind { Page, NothingOfKind, Failed };
        Kind kind = Failed;
        QString page;
    };

    // "bnoPage.htm": professional and financing protocols of the diagnosis.
    Outcome protocolsPage(const DiagnosisRow &row);
    // "gpUpdatePage.htm": the articles of the diagnosis with excerpts.
    Outcome articlesPage(const DiagnosisRow &row);
    // "laborPage.htm": the tests of the diagnosis (one test: its description).
    Outcome laborPage(const QString &code);
    // "msdPage.htm": the patient-information chapters of the diagnosis.
    Outcome chaptersPage(const DiagnosisRow &row);

    // The index pages ("mmlFull.htm", "gpUpdateFull.htm", "laborFull.htm",
    // "msdFUll.htm"); "" when a statement failed.
    QString protocolIndex();
    QString articleIndex();
    QString laborIndex();
    QString chapterIndex();

    // The pages of the local links: one article (id + "+bno=" + code), one
    // test (id), one chapter (file + "+bno=" + code). "" for no page.
    QString article(const QString &value);
    QString laborTest(const QString &value);
    QString chapter(const QString &value);

    // The diagnosis words of a code: every DIAG_NEVE and EGYEB_NEV of its
    // terms whose connection is one of kinds ("wr" when empty).
    QStringList diagnosisWords(const QString &code, const QString &kinds);

private:
    QString protocolItems(Query &q);
    QString financingItems(Query &q);
    QString laborList(Query &q);
    QString articleItems(const QString &code, bool *ok);
    bool open(Query &q, const QString &sql, const QString &place);
    QString finish(const QString &body, const QString &fileName);

    Database *m_db;
    DocumentFolders m_folders;
};

// Registers the local-link commands of the knowledge pages (GPUPDATE,
// FULLGPUPDATE, LABOR, FULLLABOR, FULLMML, MSDARTICLE, FULLMSD) with the
// dispatcher; pages gives the builder each time a link is followed.
void registerKnowledgeLinks(std::function<KnowledgePages()> pages);
// The commands registerKnowledgeLinks() sets.
QStringList knowledgeLinkCommands();

} // namespace tavrex
