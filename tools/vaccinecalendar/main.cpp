// Writes the sample vaccination calendar the program ships (html/Vedooltas_2016.pdf):
// three A4 pages drawn with Qt's PDF writer, so that the calendar page has a
// real document to show without any outside file.
//
//   vaccinecalendar --out <file.pdf>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

// Dots per inch of the PDF. Every length drawn below (the 90-unit band, the title at 120, the
// 10-unit padding) is in these device units, so 150 units make one inch on paper.
constexpr int dpi = 150;
const QColor ink(0x20, 0x20, 0x20);
const QColor accent(0x00, 0x6E, 0x00);
const QColor band(0xE0, 0xFF, 0xE0);

// One table line as UTF-8 literals: age, vaccine and note. An empty note gives an empty third
// cell.
struct Row {
    const char *age;
    const char *vaccine;
    const char *note;
};

// Age-bound vaccinations as the sample shows them.
constexpr Row compulsory[] = {
    {"0–6 hetes kor", "BCG (tuberkulózis)", "a szülészeti intézményben vagy a védőnői körzetben"},
    {"2 hónapos kor", "DTPa-IPV-Hib-HBV (hatkomponensű) és PCV (pneumococcus)", "a háziorvosnál, gyermekorvosnál"},
    {"3 hónapos kor", "DTPa-IPV-Hib-HBV", ""},
    {"4 hónapos kor", "DTPa-IPV-Hib-HBV és PCV", ""},
    {"12 hónapos kor", "PCV", "emlékeztető oltás"},
    {"15 hónapos kor", "MMR (kanyaró, mumpsz, rubeola)", ""},
    {"18 hónapos kor", "DTPa-IPV-Hib-HBV", "emlékeztető oltás"},
    {"6 éves kor", "DTPa-IPV", "emlékeztető oltás"},
    {"11 éves kor (6. osztály)", "MMR és dTpa", "iskolai oltás"},
    {"12 éves kor (7. osztály)", "HPV (két adag)", "iskolai oltás"},
};

constexpr Row recommended[] = {
    {"6 hetes kortól", "Rotavírus (szájon át)", "két vagy három adag a készítménytől függően"},
    {"12 hónapos kortól", "Bárányhimlő (varicella)", "két adag"},
    {"1 éves kortól", "Kullancsencephalitis", "három adag, majd emlékeztetők"},
    {"2 hónapos kortól", "Meningococcus B", "az életkortól függő adagszámmal"},
    {"1 éves kortól", "Meningococcus ACWY", ""},
    {"6 hónapos kortól", "Influenza", "minden ősszel"},
    {"1 éves kortól", "Hepatitis A", "két adag"},
};

constexpr const char *notes[] = {
    "A táblázatok az életkorhoz kötött és az ajánlott védőoltásokat egy pillantásra mutatják be.",
    "Az elmaradt oltásokat a lehető leghamarabb pótolni kell; a pótlás rendjéről a háziorvos dönt.",
    "Minden beadott oltást az oltási könyvbe és az elektronikus nyilvántartásba is be kell jegyezni.",
    "Oltás előtt a gyermeket orvos vizsgálja meg; lázas betegség idején az oltást el kell halasztani.",
    "Ellenjavallatokról és az oltóanyagok összetételéről az alkalmazási előírat tájékoztat.",
    "Ez a kiadvány a Tavrex program mintadokumentuma, a program bemutatására készült; "
    "az érvényes oltási rendet a hatályos módszertani levél tartalmazza.",
};

// Draws the pages through one QPainter opened on the writer. m_y is a vertical cursor: header()
// resets it per page, and table() and paragraphs() move it down. Painting ends when the object is
// destroyed, which is why main() keeps it in its own block.
class Calendar {
public:
    explicit Calendar(QPdfWriter &writer)
        : m_writer(writer)
        , m_painter(&writer)
    {
        // The writer's size in device units is the area inside the margins. For A4 with 15 mm
        // margins at 150 dpi, that is about 1063 by 1577.
        m_width = writer.width();
        m_height = writer.height();
    }

    // Starts a page with the green band, the sample notice, the page title and the footer. It
    // leaves m_y at 190 (120 + 70) so content starts under the title. For every page after the
    // first, it must follow newPage().
    void header(const QString &title, int page, int pages)
    {
        m_y = 0;
        m_painter.fillRect(QRect(0, 0, m_width, 90), accent);
        m_painter.setPen(Qt::white);
        m_painter.setFont(font(20, true));
        m_painter.drawText(QRect(24, 0, m_width - 48, 60), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Oltási naptár"));
        m_painter.setFont(font(10, false));
        m_painter.drawText(QRect(24, 52, m_width - 48, 34), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Minta – tájékoztató jellegű, nem hivatalos kiadvány"));
        m_y = 120;
        m_painter.setPen(accent);
        m_painter.setFont(font(15, true));
        m_painter.drawText(QRect(0, m_y, m_width, 50), Qt::AlignLeft | Qt::AlignVCenter, title);
        m_y += 70;
        footer(page, pages);
    }

    void table(const QStringList &titles, const QList<QStringList> &rows)
    {
        // The columns take 24% and 40% of the width, and the third takes the rest, so the three
        // always add up to m_width. For 1000 units that gives 240, 400 and 360.
        const QList<int> widths = {int(m_width * 0.24), int(m_width * 0.40), m_width - int(m_width * 0.24) - int(m_width * 0.40)};
        m_painter.setFont(font(10, true));
        drawRow(titles, widths, accent, Qt::white);
        m_painter.setFont(font(10, false));
        for (int i = 0; i < rows.size(); ++i)
            drawRow(rows.at(i), widths, i % 2 ? QColor(Qt::white) : band, ink);
        m_y += 30;
    }

    void paragraphs(const QStringList &texts)
    {
        m_painter.setFont(font(11, false));
        m_painter.setPen(ink);
        for (const QString &text : texts) {
            const QRect box(30, m_y, m_width - 60, 400);
            // The 400-unit box only bounds the measurement. The text's real wrapped height moves
            // m_y, plus 24 units of space between bullets.
            const QRect used = m_painter.boundingRect(box, Qt::TextWordWrap, QStringLiteral("•  ") + text);
            m_painter.drawText(box, Qt::TextWordWrap, QStringLiteral("•  ") + text);
            m_y += used.height() + 24;
        }
    }

    // Only advances the writer; header() must follow to reset the cursor for the new page.
    void newPage() { m_writer.newPage(); }

private:
    static QFont font(int points, bool bold)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(points);
        f.setBold(bold);
        return f;
    }

    void drawRow(const QStringList &cells, const QList<int> &widths, const QColor &fill, const QColor &text)
    {
        // A row is as tall as its tallest cell. Each cell is measured wrapped to its width minus
        // 20, then 20 is added for the 10-unit padding above and below. Cells measuring 38, 76 and
        // 38 give a row 96 high.
        int height = 0;
        for (int c = 0; c < cells.size(); ++c)
            height = qMax(height, m_painter.boundingRect(QRect(0, 0, widths.at(c) - 20, 1000), Qt::TextWordWrap,
                                                          cells.at(c)).height());
        height += 20;
        int x = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const QRect cell(x, m_y, widths.at(c), height);
            m_painter.fillRect(cell, fill);
            m_painter.setPen(QColor(0xA0, 0xC8, 0xA0));
            m_painter.drawRect(cell);
            m_painter.setPen(text);
            m_painter.drawText(cell.adjusted(10, 10, -10, -10), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                               cells.at(c));
            x += widths.at(c);
        }
        m_y += height;
    }

    void footer(int page, int pages)
    {
        // save/restore returns the painter's pen and font to what they were before the footer's
        // grey, small text.
        m_painter.save();
        m_painter.setPen(QColor(0x70, 0x70, 0x70));
        m_painter.setFont(font(8, false));
        m_painter.drawText(QRect(0, m_height - 40, m_width, 40), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Tavrex – minta oltási naptár"));
        m_painter.drawText(QRect(0, m_height - 40, m_width, 40), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("%1. oldal / %2").arg(page).arg(pages));
        m_painter.restore();
    }

    QPdfWriter &m_writer;
    QPainter m_painter;
    int m_width = 0;
    int m_height = 0;
    int m_y = 0;
};

// Converts count entries of a Row table into string lists for table(). main passes std::size of
// each array as the count.
QList<QStringList> rowsOf(const Row *rows, int count)
{
    QList<QStringList> out;
    for (int i = 0; i < count; ++i)
        out << QStringList{QString::fromUtf8(rows[i].age), QString::fromUtf8(rows[i].vaccine),
                           QString::fromUtf8(rows[i].note)};
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text layout needs the GUI application; no display is needed for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // --out may stand anywhere among the arguments but needs a value after it; otherwise the exit
    // code is 2.
    const int at = int(args.indexOf(QStringLiteral("--out")));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: vaccinecalendar --out <file.pdf>\n");
        return 2;
    }
    const QString out = args.at(at + 1);
    // Creates the target folder first, so the PDF can be written to a folder that does not exist
    // yet.
    QDir().mkpath(QFileInfo(out).absolutePath());

    QPdfWriter writer(out);
    writer.setTitle(QStringLiteral("Oltási naptár (minta)"));
    writer.setCreator(QStringLiteral("Tavrex"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // The resolution is set before the Calendar is built, so the sizes it reads use these units.
    writer.setResolution(dpi);
    {
        Calendar calendar(writer);
        const QStringList titles = {QStringLiteral("Életkor"), QStringLiteral("Védőoltás"), QStringLiteral("Megjegyzés")};
        calendar.header(QStringLiteral("Életkorhoz kötött kötelező védőoltások"), 1, 3);
        calendar.table(titles, rowsOf(compulsory, int(std::size(compulsory))));
        calendar.newPage();
        calendar.header(QStringLiteral("Ajánlott, önkéntesen igénybe vehető védőoltások"), 2, 3);
        calendar.table(titles, rowsOf(recommended, int(std::size(recommended))));
        calendar.newPage();
        calendar.header(QStringLiteral("Tudnivalók"), 3, 3);
        QStringList texts;
        for (const char *n : notes)
            texts << QString::fromUtf8(n);
        calendar.paragraphs(texts);
    }
    // Success is judged by the output itself: a missing or empty file gives exit code 1.
    if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0) {
        std::fprintf(stderr, "vaccinecalendar: %s was not written\n", qPrintable(out));
        return 1;
    }
    return 0;
}
