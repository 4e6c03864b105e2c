// The optional local SPC database: chapters of the packs' summaries of
// product characteristics, keyed by the packs' SPC ids.
#include "generator.h"

#include "inserter.h"

namespace tavrex::sampledb {

// Fills the SPC database in one transaction. First comes the chapter list AlkBek. Then, for each
// distinct SPC id among the packs, one HTML text per chapter goes into AlkEl_htm_AlkID.
void Generator::writeSpcDatabase(sqlite3 *spcDb) const
{
    exec(spcDb, QStringLiteral("BEGIN"));
    Inserter chapters(spcDb, QStringLiteral("AlkBek"),
                      {QStringLiteral("AlkBekKod"), QStringLiteral("AlkBekNev"), QStringLiteral("AlkBekSort")});
    // Each tuple is code, heading and sort key. The sample service orders a drug's chapters by
    // this key (ORDER BY b.AlkBekSort), so the order in which texts are inserted below does not
    // matter. STYLE (0) and "99" are stored like the rest, but the service leaves both out of its
    // answers.
    const QList<std::tuple<QString, QString, int>> kinds = {
        {QStringLiteral("STYLE"), QStringLiteral("Stílus"), 0},
        {QStringLiteral("1"), QStringLiteral("1. A gyógyszer neve"), 1},
        {QStringLiteral("2"), QStringLiteral("2. Minőségi és mennyiségi összetétel"), 2},
        {QStringLiteral("3"), QStringLiteral("3. Gyógyszerforma"), 3},
        {QStringLiteral("4.1"), QStringLiteral("4.1 Terápiás javallatok"), 4},
        {QStringLiteral("4.2"), QStringLiteral("4.2 Adagolás és alkalmazás"), 5},
        {QStringLiteral("4.3"), QStringLiteral("4.3 Ellenjavallatok"), 6},
        {QStringLiteral("4.4"), QStringLiteral("4.4 Különleges figyelmeztetések és az alkalmazással kapcsolatos óvintézkedések"), 7},
        {QStringLiteral("4.5"), QStringLiteral("4.5 Gyógyszerkölcsönhatások és egyéb interakciók"), 8},
        {QStringLiteral("4.6"), QStringLiteral("4.6 Termékenység, terhesség és szoptatás"), 9},
        {QStringLiteral("4.7"), QStringLiteral("4.7 A készítmény hatásai a gépjárművezetéshez és gépek kezeléséhez szükséges képességekre"), 10},
        {QStringLiteral("4.8"), QStringLiteral("4.8 Nemkívánatos hatások, mellékhatások"), 11},
        {QStringLiteral("4.9"), QStringLiteral("4.9 Túladagolás"), 12},
        {QStringLiteral("5.1"), QStringLiteral("5.1 Farmakodinámiás tulajdonságok"), 13},
        {QStringLiteral("6.1"), QStringLiteral("6.1 Segédanyagok felsorolása"), 14},
        {QStringLiteral("99"), QStringLiteral("Belső megjegyzés"), 99},
    };
    for (const auto &[code, name, sort] : kinds)
        chapters.row({code, name, sort});

    Inserter texts(spcDb, QStringLiteral("AlkEl_htm_AlkID"),
                   {QStringLiteral("AlkEl_FI"), QStringLiteral("AlkBekKod"), QStringLiteral("AlkHtml")});
    // Packs that share an SPC id get one set of texts only, built from the first such pack in
    // m_packs order. Packs with an empty id have no SPC and are skipped.
    QSet<QString> done;
    for (const Pack &p : std::as_const(m_packs)) {
        if (p.alkId.isEmpty() || done.contains(p.alkId))
            continue;
        done.insert(p.alkId);
        // Brand, strength and form go into HTML markup, so they are escaped. For a pack "Foo", "10
        // mg", "tabletta", chapter 1 reads "<p>Foo 10 mg tabletta</p>".
        const QString name = (p.brand + QLatin1Char(' ') + p.strength + QLatin1Char(' ') + p.form).toHtmlEscaped();
        const QString ingredient = p.hatonev.toHtmlEscaped();
        // Each id gets sixteen rows, one for every code in kinds. This includes the STYLE sheet
        // and the internal "99" note.
        texts.row({p.alkId, QStringLiteral("STYLE"), QStringLiteral("<style>p { font-family: Arial; font-size: 10pt; }</style>")});
        texts.row({p.alkId, QStringLiteral("1"), QStringLiteral("<p>%1</p>").arg(name)});
        texts.row({p.alkId, QStringLiteral("2"), QStringLiteral("<p>%1 %2 hatóanyagot tartalmaz adagonként.</p>").arg(p.strength.toHtmlEscaped(), ingredient)});
        texts.row({p.alkId, QStringLiteral("3"), QStringLiteral("<p>%1.</p>").arg(p.form.toHtmlEscaped())});
        texts.row({p.alkId, QStringLiteral("4.2"), QStringLiteral("<p><b>Adagolás</b><br>Felnőttek: naponta egyszer egy adag, a kezelőorvos utasítása szerint.</p><p><b>Az alkalmazás módja</b><br>Szájon át, elegendő folyadékkal.</p>")});
        texts.row({p.alkId, QStringLiteral("4.4"), QStringLiteral("<p>Máj- és vesekárosodásban szenvedő betegeknél az adag módosítása mérlegelendő.</p>")});
        texts.row({p.alkId, QStringLiteral("4.9"), QStringLiteral("<p>Túladagolás esetén tüneti és támogató kezelés javasolt.</p>")});
        texts.row({p.alkId, QStringLiteral("5.1"), QStringLiteral("<p>Hatóanyag: %1.</p>").arg(ingredient)});
        texts.row({p.alkId, QStringLiteral("6.1"), QStringLiteral("<p>Laktóz-monohidrát, mikrokristályos cellulóz, magnézium-sztearát.</p>")});
        texts.row({p.alkId, QStringLiteral("4.1"), QStringLiteral("<p>A(z) %1 a hatóanyag (%2) engedélyezett javallataiban alkalmazható.</p>").arg(name, ingredient)});
        texts.row({p.alkId, QStringLiteral("4.3"), QStringLiteral("<p>A hatóanyaggal vagy bármely segédanyaggal szembeni túlérzékenység.</p>")});
        texts.row({p.alkId, QStringLiteral("4.5"), QStringLiteral("<p>A kölcsönhatásokat a program kölcsönhatás-vizsgálata részletezi.</p>")});
        // The pregnancy, breast-feeding and driving categories are copied from the pack fields as
        // they stand.
        texts.row({p.alkId, QStringLiteral("4.6"), QStringLiteral("<p>Terhességi besorolás: %1. Szoptatás: %2.</p>").arg(p.terh, p.szopt)});
        texts.row({p.alkId, QStringLiteral("4.7"), QStringLiteral("<p>Gépjárművezetés: %1. kategória.</p>").arg(p.gepek)});
        texts.row({p.alkId, QStringLiteral("4.8"), QStringLiteral("<p>Gyakori: fejfájás, hányinger. <i>Mintaszöveg, klinikai célra nem használható.</i></p>")});
        texts.row({p.alkId, QStringLiteral("99"), QStringLiteral("<p>belső megjegyzés, nem jelenik meg</p>")});
    }
    // Ends the transaction opened at the top, so the chapter list and all texts are committed
    // together.
    exec(spcDb, QStringLiteral("COMMIT"));
}

} // namespace tavrex::sampledb
