// Writes the sample documents of the diagnosis knowledge pages beside the
// program, from the rows of the sample reference database:
//   <out>/pdf/SzakmaiProt/<MML_URL>   one PDF per professional protocol
//   <out>/pdf/FinProt/<FINPROT_URL>   one PDF per financing protocol
//   <out>/msd/<URL>                   one HTML page per patient-information chapter
// The PDFs are drawn with Qt's PDF writer; every text is sample text written
// for the program's demonstration.
//
//   knowledgedocs --db <qmt.mdb> --out <program folder>
#include "core/cp1250.h"
#include "core/database.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

namespace {

// Five heading/paragraph pairs, the same for every protocol PDF; writeProtocolPdf inserts them
// unescaped, so they must stay valid HTML.
const char *const protocolSections[][2] = {
    {"1. A dokumentum célja",
     "Az irányelv a háziorvosi és a szakellátásban dolgozó orvosok számára foglalja össze a kórkép felismerésének, "
     "kivizsgálásának és kezelésének ajánlott lépéseit. Az ajánlások a beteg egyéni állapotának mérlegelését nem "
     "helyettesítik."},
    {"2. Diagnózis",
     "A diagnózis az anamnézisen, a fizikális vizsgálaton és a célzott laboratóriumi, illetve képalkotó vizsgálatokon "
     "alapul. A kórismét a BNO-10 szerinti kóddal kell dokumentálni; a társbetegségeket külön kell rögzíteni."},
    {"3. Kezelés",
     "A nem gyógyszeres kezelés (életmód, étrend, testmozgás, dohányzás elhagyása) minden esetben az ellátás része. "
     "A gyógyszeres kezelés a súlyossági fokozat szerint, lépcsőzetesen történik; a terápia hatását és "
     "mellékhatásait rendszeresen ellenőrizni kell."},
    {"4. Gondozás és beutalás",
     "Stabil állapotú beteg gondozása a háziorvos feladata, évente legalább egy alkalommal részletes kontrollal. "
     "Szakellátásba utalandó a beteg, ha a kezelés ellenére állapota romlik, vagy szövődmény gyanúja merül fel."},
    {"5. Finanszírozás",
     "A támogatással rendelhető készítmények körét és a rendelés feltételeit a hatályos jogszabályok és a "
     "finanszírozási eljárásrend határozzák meg."},
};

// Patient-information chapters: title -> paragraphs.
struct Chapter {
    // Compared as an exact string with the TITLE column of DICT_MSD.
    const char *title;
    // A fixed array, so every chapter must supply exactly three paragraphs.
    const char *const paragraphs[3];
};
// A DICT_MSD title that is not among these ten gets the placeholder paragraph.
const Chapter chapters[] = {
    {"Magas vérnyomás",
     {"A magas vérnyomás (hypertonia) az egyik leggyakoribb krónikus betegség. Sokáig nem okoz panaszt, ezért "
      "rendszeres méréssel lehet felismerni.",
      "Kezeletlenül növeli a szívinfarktus, a szélütés és a vesebetegség kockázatát. A sószegény étrend, a "
      "testsúlycsökkentés és a rendszeres mozgás önmagában is csökkenti a vérnyomást.",
      "Ha gyógyszert írt fel orvosa, azt panaszmentesség esetén is rendszeresen kell szednie. Vérnyomását otthon is "
      "mérje, és az értékeket vigye magával a kontrollvizsgálatra."}},
    {"Szívelégtelenség",
     {"Szívelégtelenségben a szív nem képes a szervezet igényeinek megfelelő mennyiségű vért továbbítani. Jellemző "
      "tünet a terhelésre jelentkező nehézlégzés, a fáradékonyság és a lábszárak duzzanata.",
      "Naponta mérje testsúlyát: ha néhány nap alatt két kilogrammnál többet hízik, értesítse orvosát, mert ez "
      "folyadék-visszatartás jele lehet.",
      "A gyógyszerek rendszeres szedése, a mérsékelt sóbevitel és az orvossal egyeztetett testmozgás javítja az "
      "életminőséget."}},
    {"Szívritmuszavarok",
     {"A pitvarfibrilláció a leggyakoribb tartós ritmuszavar; szívdobogásérzést, szédülést, gyengeséget okozhat, "
      "de panaszmentes is lehet.",
      "Fő veszélye a szívüregben képződő vérrög, amely szélütést okozhat, ezért sok betegnek véralvadásgátló "
      "kezelésre van szüksége.",
      "Ha hirtelen beszédzavart, arc- vagy végtaggyengeséget észlel, azonnal hívjon mentőt."}},
    {"Cukorbetegség",
     {"Cukorbetegségben (diabetes mellitus) a vér cukorszintje tartósan magas. A 2-es típusú cukorbetegség "
      "kialakulásában az elhízás és a mozgásszegény életmód fontos szerepet játszik.",
      "A kezelés alapja az étrend és a rendszeres testmozgás; ha ez nem elég, tablettás kezelés vagy inzulin "
      "szükséges.",
      "A szövődmények megelőzése érdekében évente szemészeti vizsgálat, vesefunkció-ellenőrzés és a láb "
      "rendszeres átvizsgálása javasolt."}},
    {"Asztma",
     {"Az asztma (asthma bronchiale) a légutak idült gyulladásos betegsége, amely rohamokban jelentkező "
      "nehézlégzéssel, sípoló légzéssel és köhögéssel jár.",
      "A rohamokat allergének, légúti fertőzések, hideg levegő vagy megerőltetés válthatja ki. A panaszok "
      "naplózása segít a kiváltó okok felismerésében.",
      "A gyulladáscsökkentő inhalációs kezelést panaszmentes időszakban is folytatni kell; a rohamoldó "
      "készítményt mindig tartsa magánál."}},
    {"Krónikus obstruktív tüdőbetegség",
     {"A krónikus obstruktív tüdőbetegség (COPD) legfőbb oka a dohányzás. A légutak fokozatosan beszűkülnek, "
      "ami köhögéssel, köpetürítéssel és terhelésre jelentkező nehézlégzéssel jár.",
      "A dohányzás elhagyása az egyetlen olyan lépés, amely lassítja a betegség előrehaladását.",
      "Az influenza és a pneumococcus elleni védőoltás csökkenti a fellángolások gyakoriságát."}},
    {"Depresszió",
     {"A depresszió tartós levertséggel, érdeklődésvesztéssel, alvászavarral és fáradtsággal járó betegség, "
      "nem akarat vagy jellem kérdése.",
      "A kezelés pszichoterápiából és szükség esetén gyógyszerből áll; az antidepresszánsok hatása általában "
      "két-négy hét alatt alakul ki.",
      "A gyógyszert ne hagyja abba orvosa tanácsa nélkül. Ha önsértő gondolatai vannak, azonnal kérjen segítséget."}},
    {"Migrén",
     {"A migrén visszatérő, többnyire féloldali, lüktető fejfájás, amelyet hányinger, fény- és hangérzékenység "
      "kísérhet.",
      "A rohamot kiváltó tényezők (kialvatlanság, stressz, egyes ételek) kerülése csökkenti a rohamok számát.",
      "A rohamoldó gyógyszert a fájdalom kezdetén érdemes bevenni; gyakori rohamok esetén megelőző kezelés is "
      "szóba jön."}},
    {"Gyomorégés és reflux",
     {"Refluxbetegségben a gyomorsav visszajut a nyelőcsőbe, ami égő érzést okoz a szegycsont mögött, főleg "
      "étkezés után és fekvéskor.",
      "Segít a kisebb adagokban történő étkezés, a késő esti evés kerülése és az ágy fejrészének megemelése.",
      "Ha nyelési nehézséget, fogyást vagy fekete székletet észlel, forduljon orvoshoz."}},
    {"Húgyúti fertőzések",
     {"A húgyúti fertőzés jellemző tünetei a gyakori, fájdalmas vizelés és a sürgető vizelési inger. Nőknél "
      "gyakoribb.",
      "Bőséges folyadékfogyasztás javasolt. Láz, deréktáji fájdalom esetén vesemedence-gyulladás is "
      "kialakulhat, ilyenkor orvosi vizsgálat szükséges.",
      "Az antibiotikumot az előírt ideig kell szedni, akkor is, ha a panaszok korábban megszűnnek."}},
};

// Returns false only when the painter cannot start on the writer, the point where QPdfWriter opens
// its file.
bool writeProtocolPdf(const QString &file, const QString &title, const QString &subtitle)
{
    // The URL may name subfolders, so the whole parent path is created.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 150 dpi the page rectangle below is measured in pixels at this resolution.
    writer.setResolution(150);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tavrex mintadokumentum"));
    // Title and subtitle come from the database, so they are escaped. The two-argument arg fills
    // both at once, so a "%2" inside the title is not substituted again.
    QString html = QStringLiteral("<h2 style=\"color:#27425a\">%1</h2><p><i>%2</i></p>"
                                  "<p style=\"color:#a00000\"><b>Mintadokumentum a program bemutatásához – klinikai "
                                  "célra nem használható.</b></p>")
                       .arg(title.toHtmlEscaped(), subtitle.toHtmlEscaped());
    for (const auto &section : protocolSections)
        html += QStringLiteral("<h3>%1</h3><p>%2</p>").arg(QString::fromUtf8(section[0]), QString::fromUtf8(section[1]));
    QTextDocument doc;
    // Set before setHtml so that unstyled text uses this font.
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc.setHtml(html);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    // The printable area inside the page margins; giving it to the document as page size makes the
    // text wrap to the page width.
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    doc.setPageSize(page.size());
    doc.drawContents(&painter);
    // The painter ends when it goes out of scope, which finishes the PDF file.
    return true;
}

// Builds the chapter page from the chapters whose title matches exactly and writes it as an HTML
// file.
bool writeChapter(const QString &file, const QString &title)
{
    QString body;
    for (const Chapter &c : chapters)
        if (title == QString::fromUtf8(c.title))
            for (const char *p : c.paragraphs)
                body += QStringLiteral("<p>%1</p>\n").arg(QString::fromUtf8(p));
    // Only reached when no title matched, since every chapter has non-empty paragraphs.
    if (body.isEmpty())
        body = QStringLiteral("<p>A fejezet szövege a mintaadatbázisban nem szerepel.</p>\n");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // Truncate makes a rerun overwrite the earlier file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Chapters are Windows-1250 files, as the practice's document set ships them.
    f.write(tavrex::encodeCp1250(QStringLiteral("<html><head><meta charset=\"windows-1250\"><title>%1</title></head>\n"
                           "<body style=\"font-family: Verdana, sans-serif; font-size: 13px; margin: 20px\">\n"
                           "<h2 style=\"color:#27425a\">%1</h2>\n%2"
                           "<p style=\"color:#777\"><i>Mintaszöveg a program bemutatásához, klinikai célra nem "
                           "használható.</i></p>\n</body></html>\n")
                .arg(title.toHtmlEscaped(), body)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication is needed for the fonts and painting used by QTextDocument and QPdfWriter.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Sample reference database."), QStringLiteral("file"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Program folder."), QStringLiteral("folder"));
    parser.addOptions({dbOpt, outOpt});
    // process() exits the program by itself on a malformed command line.
    parser.process(app);
    const QString out = parser.value(outOpt);
    tavrex::Database db;
    // An empty --out skips opening the database, but both cases end with this message and exit
    // code 1.
    if (out.isEmpty() || !db.open(parser.value(dbOpt), tavrex::Database::ReadOnly)) {
        std::fprintf(stderr, "knowledgedocs: cannot open the database: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    // Counts the documents from all three tables together for the summary line.
    int written = 0;
    // Returns 1 so that each caller can end main with return fail(...).
    const auto fail = [](const QString &what) {
        std::fprintf(stderr, "knowledgedocs: %s\n", qPrintable(what));
        return 1;
    };
    // One query serves all three tables; each open replaces the previous result.
    tavrex::Query q(&db);
    if (!q.open(QStringLiteral("select MML_SECTION, MML_NAME, MML_URL from DICT_MML")))
        return fail(q.lastError());
    for (; !q.eof(); q.next()) {
        // The path is built with "/pdf/", so out is expected without a trailing '/'; the URL is
        // appended as stored.
        const QString file = out + QStringLiteral("/pdf/SzakmaiProt/") + q.asString(QStringLiteral("MML_URL"));
        if (!writeProtocolPdf(file, q.asString(QStringLiteral("MML_NAME")), q.asString(QStringLiteral("MML_SECTION"))))
            return fail(file);
        ++written;
    }
    if (!q.open(QStringLiteral("select FINPROT_NAME, FINPROT_URL from DICT_FINPROT")))
        return fail(q.lastError());
    for (; !q.eof(); q.next()) {
        const QString file = out + QStringLiteral("/pdf/FinProt/") + q.asString(QStringLiteral("FINPROT_URL"));
        // Financing protocols have no section column, so they all get the same fixed subtitle.
        if (!writeProtocolPdf(file, q.asString(QStringLiteral("FINPROT_NAME")),
                              QStringLiteral("Finanszírozási eljárásrend")))
            return fail(file);
        ++written;
    }
    if (!q.open(QStringLiteral("select URL, TITLE from DICT_MSD")))
        return fail(q.lastError());
    for (; !q.eof(); q.next()) {
        const QString file = out + QStringLiteral("/msd/") + q.asString(QStringLiteral("URL"));
        // The title both heads the page and selects the chapter text.
        if (!writeChapter(file, q.asString(QStringLiteral("TITLE"))))
            return fail(file);
        ++written;
    }
    // Written to stdout only after every document succeeded.
    std::printf("knowledgedocs: %d documents in %s\n", written, qPrintable(out));
    return 0;
}
