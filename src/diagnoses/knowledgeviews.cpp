/*
 * Holds the texts the diagnosis window shows for each kind of knowledge, and wires the knowledge
 * pages' local links to the link dispatcher. knowledgeView() is read by the window for its
 * captions, its question and its button line. registerKnowledgeLinks() binds each command name to
 * a KnowledgePages method. knowledgeLinkCommands() lists the same seven names, so the two must be
 * changed together.
 */
#include "diagnoses/knowledgepages.h"

#include "core/locallink.h"

namespace tavrex {

KnowledgeView knowledgeView(bno::Action action)
{
    // The "KnowledgePages" context puts these strings in the same translation context that
    // Q_DECLARE_TR_FUNCTIONS gives the class.
    const auto tr = [](const char *text) { return QCoreApplication::translate("KnowledgePages", text); };
    switch (action) {
    case bno::Action::Protocols:
        // The button line is the translated label, a picture file and an action name, joined by
        // '|'. The question breaks its lines with '\r', which the window turns into '\n' before
        // showing it.
        return {tr("Szakmai protokollok"), tr("Szakmai protokollok"),
                tr("A kiválasztott BNO diagnózishoz nem tartozik szakmai vagy finanszírozási protokoll.\r"
                   "Megtekinti a protokollok tartalomjegyzékét?"),
                tr("Összes szakmai protokoll") + QStringLiteral("|MML.bmp|actMmlFull")};
    case bno::Action::Articles:
        return {tr("Szakcikkek"), tr("Szakcikkek"),
                tr("A kiválasztott BNO diagnózishoz nem tartozik szakcikk.\rMegtekinti a szakcikkek tartalomjegyzékét?"),
                tr("Összes szakcikk") + QStringLiteral("|books.bmp|actGpUpdateFull")};
    case bno::Action::Laboratory:
        return {tr("Laborvizsgálatok"), tr("Laborvizsgálatok"),
                tr("A kiválasztott diagnózishoz nem kapcsolódik laboratóriumi vizsgálat.\r"
                   "Megtekinti a laborvizsgálatok tartalomjegyzékét?"),
                tr("Összes labor") + QStringLiteral("|labor.bmp|actLaborFull")};
    case bno::Action::PatientInfo:
        // This is the only kind whose viewer caption differs from its index caption.
        return {tr("Orvos a családban"), tr("Betegtájékoztatók"),
                tr("A kiválasztott BNO diagnózishoz nem tartozik betegtájékoztató.\r"
                   "Megtekinti a betegtájékoztatók tartalomjegyzékét?"),
                tr("Összes betegtájékoztató") + QStringLiteral("|book.bmp|actMsdFull")};
    case bno::Action::Laws:
        // Laws have only a question. Their captions and button line stay empty because the window
        // shows laws through its own hook.
        return {{}, {},
                tr("A kiválasztott BNO diagnózishoz nem tartozik jogszabály.\rMegtekinti a jogszabályok tartalomjegyzékét?"),
                {}};
    case bno::Action::Drugs:
    case bno::Action::None:
        break;
    }
    // Drugs, None and any other value give an all-empty view.
    return {};
}

QStringList knowledgeLinkCommands()
{
    return {QStringLiteral("GPUPDATE"),   QStringLiteral("FULLGPUPDATE"), QStringLiteral("LABOR"),
            QStringLiteral("FULLLABOR"),  QStringLiteral("FULLMML"),      QStringLiteral("MSDARTICLE"),
            QStringLiteral("FULLMSD")};
}

// Each handler calls pages() anew when a link is followed, so every page is built with the builder
// as it stands then. The FULL… commands ignore the link value and give an index page. The others
// pass the value on, which is parsed by the method.
void registerKnowledgeLinks(std::function<KnowledgePages()> pages)
{
    LocalLinkDispatcher &d = LocalLinkDispatcher::instance();
    // Capturing pages by value keeps the factory alive inside each handler after this call
    // returns.
    d.setHandler(QStringLiteral("GPUPDATE"), [pages](const QString &v) { return pages().article(v); });
    d.setHandler(QStringLiteral("FULLGPUPDATE"), [pages](const QString &) { return pages().articleIndex(); });
    d.setHandler(QStringLiteral("LABOR"), [pages](const QString &v) { return pages().laborTest(v); });
    d.setHandler(QStringLiteral("FULLLABOR"), [pages](const QString &) { return pages().laborIndex(); });
    d.setHandler(QStringLiteral("FULLMML"), [pages](const QString &) { return pages().protocolIndex(); });
    d.setHandler(QStringLiteral("MSDARTICLE"), [pages](const QString &v) { return pages().chapter(v); });
    d.setHandler(QStringLiteral("FULLMSD"), [pages](const QString &) { return pages().chapterIndex(); });
}

} // namespace tavrex
