// Diagnoses, legislation, OEP tables, medical aids, the product catalogue,
// courses and adverts of the sample database.
#include "generator.h"

#include "inserter.h"
#include "tsv.h"

#include <QRegularExpression>
#include <algorithm>

namespace tavrex::sampledb {

namespace {

// Gives the text of an ellátási forma id from 0 to 4; any other id yields an empty string.
// writeLegislation uses this one function for both the HTML body and the KATEGORIA column, so the
// two agree.
QString placeText(int id)
{
    switch (id) {
    case 0: return QStringLiteral("Bármely ellátási forma");
    case 1: return QStringLiteral("Fekvőbeteg-gyógyintézet");
    case 2: return QStringLiteral("Járóbeteg-szakellátás");
    case 3: return QStringLiteral("Szakambulancia vagy gondozó");
    case 4: return QStringLiteral("Háziorvosi praxis");
    default: return QString();
    }
}

// Gives the text of an entitlement id from 1 to 4, and an empty string for 0 or any other id; it
// fills both the legislation body and the JOGOSULT column.
QString entitlementText(int id)
{
    switch (id) {
    case 1: return QStringLiteral("Szakorvos");
    case 2: return QStringLiteral("Szakorvos javaslatára, annak birtokában a háziorvos is");
    case 3: return QStringLiteral("Kijelölt intézmény szakorvosa");
    case 4: return QStringLiteral("Bármely orvos");
    default: return QString();
    }
}

// Picks the protocol section from the first character of a BNO code. "I10" and "I50.0" therefore
// share a section, while a letter not listed, such as Z, falls into the catch-all. The code needs
// at least one character, because at(0) reads it.
QString sectionFor(const QString &bno)
{
    switch (bno.at(0).toLatin1()) {
    case 'I': return QStringLiteral("Kardiológia");
    case 'E': return QStringLiteral("Endokrinológia");
    case 'J': return QStringLiteral("Tüdőgyógyászat és fertőző betegségek");
    case 'M': return QStringLiteral("Reumatológia");
    case 'F': return QStringLiteral("Pszichiátria");
    case 'G': return QStringLiteral("Neurológia");
    case 'K': return QStringLiteral("Gasztroenterológia");
    case 'N': return QStringLiteral("Urológia");
    default: return QStringLiteral("Egyéb szakterületek");
    }
}

} // namespace

// ---------------------------------------------------------- legislation --

void Generator::loadPoints()
{
    // Point ids count from 1 in file order, so a point's id is its index in m_points plus one;
    // Pack::points stores the index, not the id.
    int id = 0;
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("points.tsv")), 6)) {
        Point p;
        p.id = ++id;
        p.rendId = f.at(0);
        p.kod = f.at(1);
        p.title = f.at(2);
        // These are semicolon lists with empty parts skipped, so an empty field gives an empty
        // list rather than one empty prefix.
        p.atcPrefixes = f.at(3).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        p.bnos = f.at(4).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Each eligibility is a comma-separated group of specialty code, place, entitlement and
        // months, in the field order of Eligibility. value() and toInt() turn missing or
        // non-numeric parts into 0. For example, "108,2,1,12" gives specialty code 108, place 2,
        // entitlement 1 and 12 months. "108,2" leaves entitlement and months at 0, which
        // entitlementText and the months check below treat as unset.
        for (const QString &e : f.at(5).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList v = e.split(QLatin1Char(','));
            p.eligibility << Eligibility{v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt(),
                                         v.value(3).toInt()};
        }
        m_points << p;
    }
}

// Writes, for each loaded point, one HTML text, one point row and its eligibility rows. Then it
// writes the extra decree texts and the links from packs to their points and diagnoses. It needs
// loadPoints, the packs with their point indexes, and m_specialtyIdByCode from
// writeSpecialtiesAndDoctors; a specialty code missing from that map is written as ID 0.
void Generator::writeLegislation()
{
    Inserter text(m_db, QStringLiteral("DICT_KOZLONYTEXT"),
                  {QStringLiteral("REND_ID"), QStringLiteral("RENDELET_KOD"), QStringLiteral("KOZLONY_TEXT")});
    Inserter eupont(m_db, QStringLiteral("PUPHA_EUPONTOK"),
                    {QStringLiteral("ID"), QStringLiteral("EUTIP"), QStringLiteral("KODSZAM"), QStringLiteral("PERJEL")});
    Inserter jog(m_db, QStringLiteral("PUPHA_EUJOGHOZZAR"),
                 {QStringLiteral("EUPONT_ID"), QStringLiteral("SZAKV_ID"), QStringLiteral("JOGOSULT"),
                  QStringLiteral("JOGOSULT_ID"), QStringLiteral("KATEGORIA_ID"), QStringLiteral("KATEGORIA"),
                  QStringLiteral("JIDOKORLAT")});
    // The index i, not the point id, decides the leading dash below, so reordering points.tsv
    // changes which texts get it.
    for (int i = 0; i < m_points.size(); ++i) {
        const Point &p = m_points.at(i);
        // The heading works on a copy of rendId because p is const. Every "EU" in it becomes "Eü",
        // and the title is HTML-escaped because the body is HTML.
        QString body = QStringLiteral("<b>%1 %2</b> %3<br>\n").arg(
            QString(p.rendId).replace(QLatin1String("EU"), QStringLiteral("Eü")), p.kod, p.title.toHtmlEscaped());
        body += QStringLiteral("A támogatással történő rendelés feltételei: a(z) %1 miatt kezelt betegnek, "
                               "a diagnózis megállapítását követően, a szakmai irányelvnek megfelelően.<br>\n")
                    .arg(p.title.toLower().toHtmlEscaped());
        // The BNO codes are joined as plain text; a point without BNOs leaves the text after the
        // colon empty.
        body += QStringLiteral("Diagnózisok (BNO): %1<br>\n").arg(p.bnos.join(QStringLiteral(", ")));
        // Adds one line per eligibility. The duration part appears only when months is positive,
        // so the 0 from a missing field prints nothing.
        for (const Eligibility &e : p.eligibility)
            body += QStringLiteral("Jogosult: %1; ellátási forma: %2%3<br>\n")
                        .arg(entitlementText(e.entitlement), placeText(e.place),
                             e.months > 0 ? QStringLiteral("; időtartam: %1 hónap").arg(e.months) : QString());
        body += QStringLiteral("<i>(Mintaadat, klinikai célra nem használható.)</i>");
        // Texts of points at even indexes get a leading "- ", so both forms of the text occur in
        // DICT_KOZLONYTEXT.
        text.row({p.rendId, p.kod, i % 2 == 0 ? QStringLiteral("- ") + body : body});

        // EUTIP is the rend id upper-cased with every U replaced by Ü, so "eu" becomes "EÜ".
        const QString eutip = p.rendId.toUpper().replace(QLatin1Char('U'), QStringLiteral("Ü"));
        // KODSZAM is the run of leading digits of kod. PERJEL is what remains after the leading
        // digits and dots and an optional slash or backslash, with dots removed and lower-cased.
        // For "3/A" that gives 3 and "a"; for "12.b" it gives 12 and "b". A kod that does not
        // start with a digit gives 0 and keeps all its text, without dots and lower-cased.
        const int number = QRegularExpression(QStringLiteral("^\\d+")).match(p.kod).captured(0).toInt();
        QString suffix = p.kod;
        suffix.remove(QRegularExpression(QStringLiteral("^[\\d.]+[/\\\\]?")));
        suffix.remove(QLatin1Char('.'));
        eupont.row({p.id, eutip, number, suffix.toLower()});
        // The same eligibility list that built the text lines produces these rows, with the
        // specialty code turned into a PUPHA_SZAKVKODOK id. Each PUPHA_EUJOGHOZZAR row therefore
        // matches one "Jogosult" line of the text.
        for (const Eligibility &e : p.eligibility)
            jog.row({p.id, m_specialtyIdByCode.value(e.specialtyCode), entitlementText(e.entitlement),
                     e.entitlement, e.place, placeText(e.place), e.months});
    }
    // Law entries without packs (data/decrees.tsv).
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("decrees.tsv")), 3))
        text.row({f.at(0), f.at(1), f.at(2) + QStringLiteral(" <i>(Mintaadat, klinikai célra nem használható.)</i>")});
    // The counts are taken after the decree rows, so the DICT_KOZLONYTEXT count includes them.
    count(QStringLiteral("DICT_KOZLONYTEXT"), text.count());
    count(QStringLiteral("PUPHA_EUPONTOK"), eupont.count());
    count(QStringLiteral("PUPHA_EUJOGHOZZAR"), jog.count());

    // GY_KOZLONY gets one row for every pack and every point index it carries, with no
    // deduplication.
    Inserter kozlony(m_db, QStringLiteral("GY_KOZLONY"),
                     {QStringLiteral("QMT_ID"), QStringLiteral("RENDELET_KOD"), QStringLiteral("REND_ID")});
    Inserter eupontBno(m_db, QStringLiteral("GY_EUPONT_BNO"),
                       {QStringLiteral("TTT"), QStringLiteral("BNO_KOD"), QStringLiteral("REND_ID"),
                        QStringLiteral("RENDELET_KOD")});
    // Holds the keys of the GY_EUPONT_BNO rows already written, so packs sharing a TTT, point and
    // BNO add only one row.
    QSet<QString> seen;
    for (const Pack &pack : std::as_const(m_packs))
        for (int index : pack.points) {
            const Point &p = m_points.at(index);
            kozlony.row({pack.qmtId, p.kod, p.rendId});
            for (const QString &bno : p.bnos) {
                // The key is the four strings concatenated without a separator.
                const QString key = pack.ttt + bno + p.rendId + p.kod;
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                eupontBno.row({pack.ttt, bno, p.rendId, p.kod});
            }
        }
    count(QStringLiteral("GY_KOZLONY"), kozlony.count());
    count(QStringLiteral("GY_EUPONT_BNO"), eupontBno.count());
}

// ---------------------------------------------------------- OEP tables --

void Generator::writeSpecialtiesAndDoctors()
{
    // Writes the specialty table and the doctors' stamps. It fills m_specialtyIdByCode, which the
    // fixed doctors here and writeLegislation use to turn a specialty code into its ID. Only ids
    // whose code is from 1 to 9999 go into realIds, so other specialties are written to the table
    // but never given to a random doctor.
    Inserter specialtyRows(m_db, QStringLiteral("PUPHA_SZAKVKODOK"),
                  {QStringLiteral("ID"), QStringLiteral("KOD"), QStringLiteral("LEIRAS")});
    QList<int> realIds;
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("specialties.tsv")), 3)) {
        const int id = f.at(0).toInt(), kod = f.at(1).toInt();
        specialtyRows.row({id, kod, f.at(2)});
        m_specialtyIdByCode.insert(kod, id);
        if (kod > 0 && kod < 10000)
            realIds << id;
    }
    count(QStringLiteral("PUPHA_SZAKVKODOK"), specialtyRows.count());

    Inserter doc(m_db, QStringLiteral("PUPHA_ORVOSOK"), {QStringLiteral("PECSETKOD"), QStringLiteral("SZAKV_ID")});
    // Stamp numbers the manual and the tests use.
    const QList<QPair<QString, QList<int>>> known = {
        {QStringLiteral("11111"), {108, 101}},
        {QStringLiteral("12345"), {102}},
        {QStringLiteral("23456"), {107}},
        {QStringLiteral("34567"), {104, 115}},
        {QStringLiteral("45678"), {105}},
        {QStringLiteral("56789"), {111, 114}},
    };
    // The fixed stamps are written first, each with its specialty codes turned into ids; a code
    // absent from specialties.tsv becomes ID 0.
    for (const auto &[stamp, codes] : known)
        for (int code : codes)
            doc.row({stamp, m_specialtyIdByCode.value(code)});
    // Generates 60 random doctors for the sample and 20000 for the benchmark. Their stamps,
    // specialty counts and picks all come from m_rng, in this order.
    const int doctors = m_options.large ? 20000 : 60;
    QSet<QString> stamps;
    for (const auto &k : known)
        stamps.insert(k.first);
    for (int i = 0; i < doctors; ++i) {
        QString stamp;
        // Draws new stamps until one is unused. The set already holds the fixed stamps, so no
        // random doctor repeats a fixed stamp or another random one.
        do {
            stamp = QString::number(m_rng.between(10000, 99999));
        } while (stamps.contains(stamp));
        stamps.insert(stamp);
        // The drawn ids go through a set, so two equal draws leave the doctor with one specialty.
        // The ids are then sorted because QSet iteration order is not fixed; sorting keeps the row
        // order reproducible.
        const int n = m_rng.between(1, 2);
        QSet<int> ids;
        for (int k = 0; k < n; ++k)
            ids.insert(m_rng.pick(realIds));
        QList<int> sorted(ids.cbegin(), ids.cend());
        std::sort(sorted.begin(), sorted.end());
        for (int id : std::as_const(sorted))
            doc.row({stamp, id});
    }
    count(QStringLiteral("PUPHA_ORVOSOK"), doc.count());
}

// ----------------------------------------------------------- diagnoses --

void Generator::loadBnos()
{
    // Reads five fields per diagnosis: the code and the name, then the frequency mark kept as raw
    // text (non-empty means frequent later on), then semicolon lists of synonyms and ATC prefixes
    // with empty parts dropped.
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("bno.tsv")), 5)) {
        Bno b;
        b.code = f.at(0);
        b.name = f.at(1);
        b.frequent = f.at(2);
        b.synonyms = f.at(3).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        b.atcPrefixes = f.at(4).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        m_bnos << b;
    }
}

// Writes every diagnosis-related table and then DICT_BNO. The seven has-flags of DICT_BNO come
// from the with* sets filled while the other tables are written, so DICT_BNO has to come last. The
// method needs m_packs, m_points and m_bnos loaded. In the benchmark database the generated list
// is appended through the same DICT_BNO inserter.
void Generator::writeDiagnoses()
{
    // Collects the distinct ATC codes of all packs, sorted so that GY_ATC_BNO rows come out in the
    // same order on every run.
    QSet<QString> packAtcs;
    for (const Pack &p : std::as_const(m_packs))
        packAtcs.insert(p.atc);
    QStringList atcs(packAtcs.cbegin(), packAtcs.cend());
    std::sort(atcs.begin(), atcs.end());

    QSet<QString> withTherapy, withLaw, withMml, withFinprot, withGp, withLabor, withMsd;
    // Every BNO that a subsidy point names counts as having both legislation and a therapy, even
    // if no pack ATC matches it.
    for (const Point &p : std::as_const(m_points))
        for (const QString &b : p.bnos) {
            withLaw.insert(b);
            withTherapy.insert(b);
        }

    Inserter atcBno(m_db, QStringLiteral("GY_ATC_BNO"), {QStringLiteral("ATC_QMT"), QStringLiteral("BNO_KOD")});
    // A diagnosis links to each pack ATC that starts with one of its prefixes: the prefix "C09"
    // matches both "C09AA02" and "C09CA01". Any match also marks the diagnosis as having a
    // therapy.
    for (const Bno &b : std::as_const(m_bnos))
        for (const QString &prefix : b.atcPrefixes)
            for (const QString &atc : std::as_const(atcs))
                if (atc.startsWith(prefix)) {
                    atcBno.row({atc, b.code});
                    withTherapy.insert(b.code);
                }
    count(QStringLiteral("GY_ATC_BNO"), atcBno.count());

    // Protocols: one per section and kind, linked to every diagnosis of the section.
    Inserter mml(m_db, QStringLiteral("DICT_MML"),
                 {QStringLiteral("MML_ID"), QStringLiteral("MML_SECTION"), QStringLiteral("MML_TIPUS"),
                  QStringLiteral("MML_NAME"), QStringLiteral("MML_URL")});
    Inserter mmlBno(m_db, QStringLiteral("DICT_MML_BNO"), {QStringLiteral("MML_FI"), QStringLiteral("BNO_KOD")});
    Inserter fin(m_db, QStringLiteral("DICT_FINPROT"),
                 {QStringLiteral("FINPROT_ID"), QStringLiteral("FINPROT_NAME"), QStringLiteral("FINPROT_URL")});
    Inserter finBno(m_db, QStringLiteral("DICT_FINPROT_BNO"), {QStringLiteral("FINPROT_FI"), QStringLiteral("BNO_KOD")});
    Inserter diag(m_db, QStringLiteral("DICT_DIAG_CODE"),
                  {QStringLiteral("DIAG_CODE"), QStringLiteral("DIAG_NEVE"), QStringLiteral("EGYEB_NEV")});
    Inserter diagBno(m_db, QStringLiteral("DICT_DIAG_BNO"),
                     {QStringLiteral("DIAG_CODE"), QStringLiteral("BNO_KOD"), QStringLiteral("KAPCS")});
    Inserter gp(m_db, QStringLiteral("DICT_GP_KONYV"),
                {QStringLiteral("ID"), QStringLiteral("KONYV"), QStringLiteral("CIM1"), QStringLiteral("TXT"),
                 QStringLiteral("SZERZO"), QStringLiteral("MUNKAHELY"), QStringLiteral("FORRAS")});
    Inserter gpDiag(m_db, QStringLiteral("DICT_GP_KONYV_DIAG"),
                    {QStringLiteral("KONYV"), QStringLiteral("CIKK_ID"), QStringLiteral("DIAG_CODE"), QStringLiteral("REF")});
    Inserter msd(m_db, QStringLiteral("DICT_MSD"), {QStringLiteral("URL"), QStringLiteral("TITLE")});
    Inserter msdDiag(m_db, QStringLiteral("DICT_MSD_DIAG"),
                     {QStringLiteral("URL"), QStringLiteral("DIAG_CODE"), QStringLiteral("REF")});
    Inserter gpUpdate(m_db, QStringLiteral("DICT_GP_UPDATE"), {QStringLiteral("ID"), QStringLiteral("KONYV"), QStringLiteral("CIM")});

    const QStringList books = {QStringLiteral("GPU2008"), QStringLiteral("GPU2011"), QStringLiteral("GPU2014")};
    const QStringList authors = {QStringLiteral("Dr. Minta Anna"), QStringLiteral("Dr. Kitalált Béla"),
                                 QStringLiteral("Dr. Próba Csilla"), QStringLiteral("Dr. Példa Dénes")};
    const QStringList workplaces = {QStringLiteral("Példavárosi Megyei Kórház, Belgyógyászati Osztály"),
                                    QStringLiteral("Mintafalvi Háziorvosi Rendelő"),
                                    QStringLiteral("Próbahegyi Egyetem, Családorvosi Tanszék")};
    // Protocol kinds are assigned in rotation by protocol id.
    const QStringList kinds = {QStringLiteral("ML"), QStringLiteral("IE"), QStringLiteral("P")};
    // Holds the protocol ids of each section, filled the first time a diagnosis of that section is
    // reached.
    QHash<QString, QList<int>> mmlBySection;
    int mmlId = 0, finId = 0, gpId = 0, diagId = 0;
    QHash<QString, QString> diagOf;
    for (int i = 0; i < m_bnos.size(); ++i) {
        const Bno &b = m_bnos.at(i);
        const QString section = sectionFor(b.code);
        if (!mmlBySection.contains(section)) {
            // Each new section gets two protocols with consecutive ids: first an irányelv, then a
            // módszertani levél. The kind follows the id, so ids 1 and 2 get ML and IE, and ids 3
            // and 4 get P and ML. The file name uses the lower-cased first letter of the diagnosis
            // that opened the section and the id padded to four digits, as in i/mml_0001.pdf.
            for (int k = 0; k < 2; ++k) {
                ++mmlId;
                const QString kind = kinds.at((mmlId - 1) % kinds.size());
                mml.row({mmlId, section, kind,
                         k == 0 ? QStringLiteral("Az egészségügyi szakmai irányelv: %1 (minta)").arg(section.toLower())
                                : QStringLiteral("Módszertani levél a(z) %1 területéről (minta)").arg(section.toLower()),
                         QStringLiteral("%1/mml_%2.pdf").arg(b.code.left(1).toLower()).arg(mmlId, 4, 10, QLatin1Char('0'))});
                mmlBySection[section] << mmlId;
            }
        }
        // Every fourth diagnosis by position (i % 4 == 3) gets no protocol links and so no
        // hasSzakmaiProt flag. The others link to both protocols of their section, with the code
        // upper-cased.
        if (i % 4 != 3) {
            for (int id : mmlBySection.value(section))
                mmlBno.row({id, b.code.toUpper()});
            withMml.insert(b.code);
        }
        // A financing protocol is made for each frequent diagnosis and also for every fifth one by
        // position. Each such diagnosis gets one protocol, with ids counting up, so the third
        // protocol is finprot_0003.pdf.
        if (!b.frequent.isEmpty() || i % 5 == 0) {
            ++finId;
            fin.row({finId, QStringLiteral("Finanszírozási eljárásrend: %1").arg(b.name),
                     QStringLiteral("finprot_%1.pdf").arg(finId, 4, 10, QLatin1Char('0'))});
            finBno.row({finId, b.code});
            withFinprot.insert(b.code);
        }

        // Diagnosis codes are D followed by a five-digit counter, so the first BNO gets D00001;
        // diagOf maps each BNO code to its diagnosis code for the link tables below. The first
        // synonym, or an empty string when there is none, becomes the other name. The own-code
        // link gets KAPCS "w", while the related-code links written after this loop get "r".
        const QString dc = QStringLiteral("D%1").arg(++diagId, 5, 10, QLatin1Char('0'));
        diagOf.insert(b.code, dc);
        diag.row({dc, b.name, b.synonyms.value(0)});
        diagBno.row({dc, b.code, QStringLiteral("w")});

        // Two of every three diagnoses (all but i % 3 == 2) get a GP book article. The book is
        // books[gpId % 3], so article 1 goes to the second book. The author is authors[gpId % 4],
        // and the source names the next two authors in rotation. The frequency mark only switches
        // one word of the definition.
        if (i % 3 != 2) {
            ++gpId;
            const QString book = books.at(gpId % books.size());
            QString txt = QStringLiteral("<p><b>Definíció.</b> A(z) %1 (%2) a családorvosi gyakorlatban %3 előforduló állapot.</p>\n")
                              .arg(b.name.toHtmlEscaped(), b.code,
                                   b.frequent.isEmpty() ? QStringLiteral("ritkábban") : QStringLiteral("gyakran"));
            if (!b.synonyms.isEmpty())
                txt += QStringLiteral("<p>Más néven: %1.</p>\n").arg(b.synonyms.join(QStringLiteral(", ")).toHtmlEscaped());
            txt += QStringLiteral("<p><b>Teendők.</b> Anamnézis, fizikális vizsgálat, szükség esetén laboratóriumi "
                                  "vizsgálat; a kezelés a szakmai irányelv szerint történik. A beteg rendszeres "
                                  "ellenőrzése és tájékoztatása javasolt.</p>\n"
                                  "<p><i>Mintaszöveg, klinikai célra nem használható.</i></p>");
            gp.row({gpId, book, QStringLiteral("%1: a családorvos teendői").arg(b.name), txt,
                    authors.at(gpId % authors.size()), workplaces.at(gpId % workplaces.size()),
                    authors.at((gpId + 1) % authors.size()) + QStringLiteral(", ") + authors.at((gpId + 2) % authors.size())});
            // The article's reference number is a random draw, so this row also consumes m_rng.
            gpDiag.row({book, gpId, dc, m_rng.between(1, 10)});
            withGp.insert(b.code);
        }
    }
    // Related terms: a diagnosis term also points at the other codes of its
    // three-character group.
    for (const Bno &a : std::as_const(m_bnos))
        for (const Bno &b : std::as_const(m_bnos))
            if (a.code != b.code && a.code.left(3) == b.code.left(3))
                diagBno.row({diagOf.value(a.code), b.code, QStringLiteral("r")});

    // Patient-information chapters.
    const QList<std::tuple<QString, QString, QStringList>> chapters = {
        {QStringLiteral("msd_003_018.htm"), QStringLiteral("Magas vérnyomás"), {QStringLiteral("I10"), QStringLiteral("I10.H0")}},
        {QStringLiteral("msd_003_020.htm"), QStringLiteral("Szívelégtelenség"), {QStringLiteral("I50.0"), QStringLiteral("I50.9")}},
        {QStringLiteral("msd_003_022.htm"), QStringLiteral("Szívritmuszavarok"), {QStringLiteral("I48.9")}},
        {QStringLiteral("msd_013_147.htm"), QStringLiteral("Cukorbetegség"), {QStringLiteral("E11.9"), QStringLiteral("E10.9")}},
        {QStringLiteral("msd_004_031.htm"), QStringLiteral("Asztma"), {QStringLiteral("J45.9")}},
        {QStringLiteral("msd_004_032.htm"), QStringLiteral("Krónikus obstruktív tüdőbetegség"), {QStringLiteral("J44.9")}},
        {QStringLiteral("msd_007_064.htm"), QStringLiteral("Depresszió"), {QStringLiteral("F32.9"), QStringLiteral("F33.9")}},
        {QStringLiteral("msd_006_055.htm"), QStringLiteral("Migrén"), {QStringLiteral("G43.9")}},
        {QStringLiteral("msd_009_098.htm"), QStringLiteral("Gyomorégés és reflux"), {QStringLiteral("K21.9")}},
        {QStringLiteral("msd_011_112.htm"), QStringLiteral("Húgyúti fertőzések"), {QStringLiteral("N39.0")}},
    };
    // REF values cycle from 1 to 5 over all chapter codes in list order, and only links with REF
    // above 2 set the MSD flag. I10 gets 1, I10.H0 2, I50.0 3, I50.9 4, I48.9 5 and E11.9 1 again,
    // so of these only I50.0, I50.9 and I48.9 are flagged.
    int ref = 0;
    for (const auto &[url, title, codes] : chapters) {
        msd.row({url, title});
        for (const QString &code : codes) {
            const int r = 1 + (ref++ % 5);
            // A chapter code absent from bno.tsv has no entry in diagOf, so its link gets the
            // default empty string as DIAG_CODE. Its flag matters only for codes that DICT_BNO
            // actually lists.
            msdDiag.row({url, diagOf.value(code), r});
            if (r > 2)
                withMsd.insert(code);
        }
    }
    // Writes one update entry per book, titled with the digits after "GPU" in the book name.
    for (int i = 0; i < 3; ++i)
        gpUpdate.row({i + 1, books.at(i), QStringLiteral("Családorvosi Update %1 (minta)").arg(books.at(i).mid(3))});

    // Laboratory tests.
    Inserter labor(m_db, QStringLiteral("DICT_LABOR"), {QStringLiteral("ID"), QStringLiteral("NEV"), QStringLiteral("LEIRAS")});
    Inserter diagLabor(m_db, QStringLiteral("DICT_DIAG_LABOR"), {QStringLiteral("DIAG_CODE"), QStringLiteral("LABOR_ID")});
    // Each test gets the next id, starting at 1, and a link to every listed code through diagOf,
    // with the same empty-code case as the chapters. Every listed code gets the laboratory flag.
    const QList<std::tuple<QString, QString, QStringList>> tests = {
        {QStringLiteral("INR (protrombin-idő)"), QStringLiteral("Referenciatartomány kezeletlen egyénben: 0,8–1,2. K-vitamin-antagonista kezelés mellett a céltartomány általában 2,0–3,0, műbillentyű esetén 2,5–3,5."), {QStringLiteral("I48.9"), QStringLiteral("I80.2"), QStringLiteral("I26.9"), QStringLiteral("Z95.2")}},
        {QStringLiteral("Szérum kálium"), QStringLiteral("Referenciatartomány: 3,5–5,1 mmol/l. ACE-gátló, ARB vagy káliummegtakarító diuretikum mellett rendszeresen ellenőrizendő."), {QStringLiteral("I50.0"), QStringLiteral("I50.9"), QStringLiteral("I10"), QStringLiteral("E87.6")}},
        {QStringLiteral("Szérum kreatinin, eGFR"), QStringLiteral("Kreatinin: férfiak 62–106 µmol/l, nők 44–80 µmol/l. eGFR 90 ml/perc/1,73 m² felett normális."), {QStringLiteral("I50.0"), QStringLiteral("I10"), QStringLiteral("E11.9")}},
        {QStringLiteral("HbA1c"), QStringLiteral("Nem diabeteses egyénben 4,0–6,0% (20–42 mmol/mol). Diabetesben a célérték egyénileg 6,5–7,5%."), {QStringLiteral("E11.9"), QStringLiteral("E10.9")}},
        {QStringLiteral("Éhomi vércukor"), QStringLiteral("Referenciatartomány: 3,9–6,0 mmol/l; 7,0 mmol/l felett diabetes mellitus gyanúja."), {QStringLiteral("E11.9"), QStringLiteral("E10.9")}},
        {QStringLiteral("TSH"), QStringLiteral("Referenciatartomány: 0,4–4,0 mU/l."), {QStringLiteral("E03.9"), QStringLiteral("E05.9")}},
        {QStringLiteral("Szabad tiroxin (FT4)"), QStringLiteral("Referenciatartomány: 12–22 pmol/l."), {QStringLiteral("E03.9"), QStringLiteral("E05.9")}},
        {QStringLiteral("LDL-koleszterin"), QStringLiteral("Célérték a kardiovaszkuláris kockázattól függően 1,4–3,0 mmol/l alatt."), {QStringLiteral("E78.0"), QStringLiteral("E78.5"), QStringLiteral("I21.9"), QStringLiteral("I63.9")}},
        {QStringLiteral("CRP"), QStringLiteral("Referenciatartomány: 5 mg/l alatt. Bakteriális fertőzésben és gyulladásos betegségekben emelkedik."), {QStringLiteral("J18.9"), QStringLiteral("M06.9"), QStringLiteral("N39.0")}},
        {QStringLiteral("Lítiumszint"), QStringLiteral("Terápiás tartomány: 0,6–1,0 mmol/l (12 órával az utolsó adag után); 1,5 mmol/l felett toxikus."), {QStringLiteral("F31.9")}},
        {QStringLiteral("Digoxinszint"), QStringLiteral("Terápiás tartomány: 0,5–0,9 ng/ml; 2,0 ng/ml felett toxicitás valószínű."), {QStringLiteral("I48.9"), QStringLiteral("I50.0")}},
        {QStringLiteral("Szérum húgysav"), QStringLiteral("Referenciatartomány: férfiak 200–420 µmol/l, nők 140–340 µmol/l."), {QStringLiteral("M10.9")}},
        {QStringLiteral("Kreatin-kináz (CK)"), QStringLiteral("Referenciatartomány: férfiak 200 U/l, nők 170 U/l alatt. Sztatinkezelés alatti izomfájdalomnál mérendő."), {QStringLiteral("E78.0"), QStringLiteral("M79.1")}},
    };
    int laborId = 0;
    for (const auto &[name, description, codes] : tests) {
        ++laborId;
        labor.row({laborId, name, QStringLiteral("<p>%1</p><p><i>Mintaadat, klinikai célra nem használható.</i></p>").arg(description.toHtmlEscaped())});
        for (const QString &code : codes) {
            diagLabor.row({diagOf.value(code), laborId});
            withLabor.insert(code);
        }
    }

    // DICT_BNO has 21 columns: code, name, upper-case name, ten synonyms, seven has-flags and the
    // frequency mark. Each row must supply them in this order.
    Inserter bno(m_db, QStringLiteral("DICT_BNO"),
                 {QStringLiteral("BNO_KOD"), QStringLiteral("BNO_NEV"), QStringLiteral("UPPER_BNO_NEV"),
                  QStringLiteral("SZIN1"), QStringLiteral("SZIN2"), QStringLiteral("SZIN3"), QStringLiteral("SZIN4"),
                  QStringLiteral("SZIN5"), QStringLiteral("SZIN6"), QStringLiteral("SZIN7"), QStringLiteral("SZIN8"),
                  QStringLiteral("SZIN9"), QStringLiteral("SZIN10"), QStringLiteral("hasSzakmaiProt"),
                  QStringLiteral("hasFinProt"), QStringLiteral("hasJogSzabaly"), QStringLiteral("hasTherapy"),
                  QStringLiteral("hasGpUpdate"), QStringLiteral("hasLaborDiag"), QStringLiteral("hasMsdArticle"),
                  QStringLiteral("GYAKORI")});
    // A flag column holds "1" when the code is in the set and an empty string otherwise, never 0.
    auto flag = [](const QSet<QString> &set, const QString &code) {
        return set.contains(code) ? QStringLiteral("1") : QString();
    };
    for (const Bno &b : std::as_const(m_bnos)) {
        QVariantList row = {b.code, b.name, b.name.toUpper()};
        // Synonyms beyond the tenth are dropped and missing ones become empty strings, so each row
        // has exactly ten synonym values, stored upper-cased.
        for (int s = 0; s < 10; ++s)
            row << (s < b.synonyms.size() ? QVariant(b.synonyms.at(s).toUpper()) : QVariant(QString()));
        // The flag order follows the columns: protocol, financing, legislation, therapy, GP book,
        // laboratory and MSD chapter, then the raw frequency mark.
        row << flag(withMml, b.code) << flag(withFinprot, b.code) << flag(withLaw, b.code)
            << flag(withTherapy, b.code) << flag(withGp, b.code) << flag(withLabor, b.code)
            << flag(withMsd, b.code) << b.frequent;
        bno.row(row);
    }
    // The generated list skips every code already written from bno.tsv, since taken holds them
    // all, so no code is inserted twice.
    if (m_options.large) {
        QSet<QString> taken;
        for (const Bno &b : std::as_const(m_bnos))
            taken.insert(b.code);
        writeLargeBnoList(bno, taken);
    }
    // Counts every inserter of this method except GY_ATC_BNO, which was counted above. The
    // DICT_BNO count includes the generated rows because they went through the same inserter.
    for (const auto &[name, inserter] : {std::pair{"DICT_BNO", &bno}, std::pair{"DICT_MML", &mml},
                                          std::pair{"DICT_MML_BNO", &mmlBno}, std::pair{"DICT_FINPROT", &fin},
                                          std::pair{"DICT_FINPROT_BNO", &finBno}, std::pair{"DICT_DIAG_CODE", &diag},
                                          std::pair{"DICT_DIAG_BNO", &diagBno}, std::pair{"DICT_GP_KONYV", &gp},
                                          std::pair{"DICT_GP_KONYV_DIAG", &gpDiag}, std::pair{"DICT_MSD", &msd},
                                          std::pair{"DICT_MSD_DIAG", &msdDiag}, std::pair{"DICT_LABOR", &labor},
                                          std::pair{"DICT_DIAG_LABOR", &diagLabor},
                                          std::pair{"DICT_GP_UPDATE", &gpUpdate}})
        count(QString::fromLatin1(name), inserter->count());
}

// Draws come from a local generator with its own fixed seed, so the generated list neither
// consumes m_rng nor changes with the draws made before it. Every row carries the 21 DICT_BNO
// values: three name columns, ten synonyms, seven random flags and a frequency mark.
void Generator::writeLargeBnoList(Inserter &bno, const QSet<QString> &taken)
{
    // About ten thousand codes: every chapter letter, groups 00-99, the group
    // code itself and some of its subcodes, with names and synonyms made of
    // medical words so that fragments, names and synonyms all find rows.
    Rng rng(20261214);
    const QStringList conditions = {
        QStringLiteral("Gyulladás"),   QStringLiteral("Fertőzés"),     QStringLiteral("Daganat"),
        QStringLiteral("Elégtelenség"), QStringLiteral("Sérülés"),     QStringLiteral("Rendellenesség"),
        QStringLiteral("Szűkület"),    QStringLiteral("Vérzés"),       QStringLiteral("Fekély"),
        QStringLiteral("Degeneráció"), QStringLiteral("Túlműködés"),   QStringLiteral("Alulműködés"),
        QStringLiteral("Ciszta"),      QStringLiteral("Elzáródás"),    QStringLiteral("Fájdalom"),
        QStringLiteral("Sclerosis"),   QStringLiteral("Hypertrophia"), QStringLiteral("Atrophia")};
    const QStringList organs = {
        QStringLiteral("a szív"),      QStringLiteral("a tüdő"),       QStringLiteral("a máj"),
        QStringLiteral("a vese"),      QStringLiteral("a gyomor"),     QStringLiteral("a bél"),
        QStringLiteral("a bőr"),       QStringLiteral("az ízület"),    QStringLiteral("a gerinc"),
        QStringLiteral("az agy"),      QStringLiteral("a szem"),       QStringLiteral("a fül"),
        QStringLiteral("a pajzsmirigy"), QStringLiteral("a hasnyálmirigy"), QStringLiteral("a húgyhólyag"),
        QStringLiteral("a méh"),       QStringLiteral("a prosztata"),  QStringLiteral("az ér"),
        QStringLiteral("a csont"),     QStringLiteral("az izom"),      QStringLiteral("a nyelőcső"),
        QStringLiteral("a hörgő"),     QStringLiteral("az orrmelléküreg"), QStringLiteral("a nyirokcsomó")};
    const QStringList qualifiers = {
        QStringLiteral("heveny"),  QStringLiteral("idült"),   QStringLiteral("k.m.n."),  QStringLiteral("egyéb"),
        QStringLiteral("veleszületett"), QStringLiteral("másodlagos"), QStringLiteral("kétoldali"),
        QStringLiteral("szövődményes"), QStringLiteral("szövődmény nélkül"), QStringLiteral("visszatérő")};
    const QStringList latin = {
        QStringLiteral("itis"),   QStringLiteral("osis"),    QStringLiteral("algia"),  QStringLiteral("oma"),
        QStringLiteral("pathia"), QStringLiteral("ectasia"), QStringLiteral("plasia"), QStringLiteral("rrhagia")};
    const QStringList stems = {
        QStringLiteral("cardi"),  QStringLiteral("pneum"),  QStringLiteral("hepat"), QStringLiteral("nephr"),
        QStringLiteral("gastr"),  QStringLiteral("enter"),  QStringLiteral("derm"),  QStringLiteral("arthr"),
        QStringLiteral("spondyl"), QStringLiteral("encephal"), QStringLiteral("ophthalm"), QStringLiteral("ot"),
        QStringLiteral("thyre"),  QStringLiteral("pancreat"), QStringLiteral("cyst"), QStringLiteral("metr"),
        QStringLiteral("prostat"), QStringLiteral("angi"),  QStringLiteral("oste"),  QStringLiteral("my"),
        QStringLiteral("oesophag"), QStringLiteral("bronch"), QStringLiteral("sinus"), QStringLiteral("lymphaden")};
    // Twenty-five chapter letters times 100 groups give 2500 three-character group codes.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTVWXYZ");
    for (const QChar letter : letters)
        for (int group = 0; group < 100; ++group) {
            // The group code is the letter followed by the group padded to two digits, so letter K
            // with group 5 gives K05.
            const QString three = QStringLiteral("%1%2").arg(letter).arg(group, 2, 10, QLatin1Char('0'));
            // Sub-code digits come from this table in order, so subcodes must not exceed its six
            // entries. sub = -1 stands for the group code itself, so subcodes = 2 yields K05,
            // K05.0 and K05.1.
            static const int subDigits[] = {0, 1, 2, 3, 8, 9};
            const int subcodes = rng.between(1, 6);
            for (int sub = -1; sub < subcodes; ++sub) {
                const QString code = sub < 0 ? three : three + QLatin1Char('.') + QString::number(subDigits[sub]);
                // A code already written from bno.tsv is skipped before any draw, so skips consume
                // no random values.
                if (taken.contains(code))
                    continue;
                // The organ index o also picks the stem, because organs and stems are parallel
                // 24-entry lists (a szív with cardi, a tüdő with pneum and so on). The synonyms
                // therefore fit the organ in the name.
                const int c = rng.below(int(conditions.size()));
                const int o = rng.below(int(organs.size()));
                // With condition 0, organ 0 and the qualifier heveny, the name is "Gyulladás a
                // szív területén, heveny", and its upper-cased copy fills the next column.
                const QString name = QStringLiteral("%1 %2 területén, %3")
                                         .arg(conditions.at(c), organs.at(o), rng.pick(qualifiers));
                QVariantList row = {code, name, name.toUpper()};
                // The drawn number of synonyms is filled. The first is the stem plus a Latin
                // ending, such as CARDIITIS, and later ones have a qualifier in front. The rest of
                // the ten columns get empty strings.
                const int synonyms = rng.between(0, 4);
                for (int s = 0; s < 10; ++s) {
                    QString synonym;
                    if (s < synonyms)
                        synonym = s == 0 ? stems.at(o) + rng.pick(latin)
                                         : QStringLiteral("%1 %2").arg(rng.pick(qualifiers), stems.at(o) + rng.pick(latin));
                    row << (synonym.isEmpty() ? QVariant(QString()) : QVariant(synonym.toUpper()));
                }
                // Appends seven flags in DICT_BNO column order. The fourth, hasTherapy, uses
                // chance(40) and the others chance(15); the frequency mark T uses chance(5). The
                // draws happen in a fixed order, so adding or moving one changes the names and
                // flags of all later codes.
                for (int flag = 0; flag < 7; ++flag)
                    row << (rng.chance(flag == 3 ? 40 : 15) ? QStringLiteral("1") : QString());
                row << (rng.chance(5) ? QStringLiteral("T") : QString());
                bno.row(row);
            }
        }
}

// -------------------------------------------------------- medical aids --

void Generator::writeAids()
{
    // There are 26 columns; the value list in the loop below must keep exactly this order and
    // count, or row() throws.
    const QStringList columns = {
        "NEV", "ISO_KOD", "TTT", "GYSE_KISZ", "KGY", "UB", "HM", "EU90", "EU100", "KK", "FOGYARB",
        "TAMFTB", "EU9FTB", "KIHI", "KIHIDO_EUEM", "KIHIDO_EUKIEM", "FELIRHATO_ME", "FELIRHATO_ME_EUEM",
        "FELIRHATO_ME_EUKIEM", "EGYEDI", "FORGALMAZO_NEVE", "QMT_ID", "EU90_SZAKVIZSGA",
        "EU100_SZAKVIZSGA", "GY_NEV", "TTT_OEP"};
    Inserter ins(m_db, QStringLiteral("DICT_GYSE"), columns);
    const QStringList makers = {QStringLiteral("Mankóház Kft."), QStringLiteral("Gyógyeszköz Minta Zrt."),
                                QStringLiteral("Kötszer Példa Kft."), QStringLiteral("Hallás-Próba Bt.")};
    // Writes one row per item in the sample and 3000 variants per item in the benchmark database.
    const int variants = m_options.large ? 3000 : 1;
    int serial = 0;
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("aids.tsv")), 4)) {
        const QString iso = f.at(0), group = f.at(1), pack = f.at(3);
        // writeCatalogue reads m_aidGroups and m_aidNames, so writeAids has to run before it.
        m_aidGroups << qMakePair(iso, group);
        const QStringList items = f.at(2).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int it = 0; it < items.size(); ++it)
            for (int v = 0; v < variants; ++v) {
                ++serial;
                // Variant names append to the item name a letter cycling from A to Z and the
                // variant number padded to four digits: v = 0 gives "A-0000" and v = 27 gives
                // "B-0027".
                const QString name = variants == 1 ? items.at(it)
                                                   : QStringLiteral("%1 %2-%3").arg(items.at(it)).arg(QChar(u'A' + v % 26)).arg(v, 4, 10, QLatin1Char('0'));
                m_aidNames << name;
                // serial counts rows across all items. Every row whose serial ends in 7 (7, 17,
                // 27, …) has no TTT, and its TTT and TTT_OEP are then NULL.
                const bool noTtt = serial % 10 == 7;
                QString ttt;
                if (!noTtt) {
                    // A TTT is 1 followed by eight zero-padded random digits. It is redrawn until
                    // it is not in m_usedTtt and then added to it, so later draws that check the
                    // set never reuse it.
                    do {
                        ttt = QStringLiteral("1%1").arg(m_rng.below(100000000), 8, 10, QLatin1Char('0'));
                    } while (m_usedTtt.contains(ttt));
                    m_usedTtt.insert(ttt);
                }
                // EÜ90 rows are those with serial % 6 == 1 (1, 7, 13, …) and EÜ100 rows those with
                // serial % 9 == 2 (2, 11, 20, …). These two flags decide which of the dependent
                // columns below are filled and which stay empty.
                const bool eu90 = serial % 6 == 1, eu100 = serial % 9 == 2;
                // The price is a multiple of ten. The next column is a fifth of it and the EÜ90
                // column a tenth, so a price of 1500 gives 300 and 150.
                const int price = m_rng.between(20, 2000) * 10;
                // The ISO code is the group prefix, then 10 + 3 × item index padded to two digits,
                // then the variant number from 1 padded to three. QMT_ID is 9 followed by the
                // serial padded to twelve digits. The elements of a braced list are evaluated left
                // to right, so the m_rng draws inside it happen in column order.
                ins.row({name,
                         QStringLiteral("%1 %2 %3").arg(iso).arg(10 + it * 3, 2, 10, QLatin1Char('0')).arg(v + 1, 3, 10, QLatin1Char('0')),
                         noTtt ? QVariant() : QVariant(ttt), pack,
                         m_rng.chance(60) ? QStringLiteral("KGY") : QString(),
                         m_rng.chance(10) ? QStringLiteral("ÜB") : QString(),
                         m_rng.chance(8) ? QStringLiteral("HM") : QString(),
                         eu90 ? QStringLiteral("EÜ90") : QString(),
                         eu100 ? QStringLiteral("EÜ100") : QString(),
                         m_rng.chance(5) ? QStringLiteral("KK") : QString(),
                         QString::number(price), QString::number(price / 5),
                         eu90 ? QString::number(price / 10) : QString(),
                         QStringLiteral("%1 hónap").arg(m_rng.pick(QList<int>{1, 3, 6, 12, 36})),
                         eu90 ? QStringLiteral("6 hónap") : QString(),
                         eu100 ? QStringLiteral("3 hónap") : QString(),
                         QStringLiteral("%1 db").arg(m_rng.between(1, 90)),
                         eu90 ? QStringLiteral("2 db") : QString(),
                         eu100 ? QStringLiteral("1 db") : QString(),
                         m_rng.chance(15) ? QStringLiteral("I") : QString(),
                         m_rng.pick(makers),
                         QStringLiteral("9%1").arg(serial, 12, 10, QLatin1Char('0')),
                         eu90 ? QStringLiteral("0|90|19|a|0|4|") : QString(),
                         eu100 ? QStringLiteral("108|100|25||2|2|12\r\n10001|100|25||0|1|") : QString(),
                         name, noTtt ? QVariant() : QVariant(ttt)});
            }
    }
    count(QStringLiteral("DICT_GYSE"), ins.count());
}

// --------------------------------------------------- product catalogue --

void Generator::writeCatalogue()
{
    // A catalogue component carries an id, name, ATC, drug code and amount, plus indication group
    // ids and 1-based contraindication ids. A non-empty drugCode gives the search word type 2
    // instead of 6, and it can fill QMTHATKOD for single-part products.
    struct Component
    {
        int id;
        QString name, atc, drugCode, amount;
        QList<int> indications, contraindications;
    };
    // Components (real substances) with indication ids and contraindication ids.
    const QList<Component> components = {
        {1, QStringLiteral("C-vitamin (aszkorbinsav)"), QStringLiteral("A11GA01"), {}, QStringLiteral("500 mg"), {2, 3}, {3}},
        {2, QStringLiteral("D3-vitamin (kolekalciferol)"), QStringLiteral("A11CC05"), {}, QStringLiteral("50 µg"), {4, 3}, {3, 4}},
        {3, QStringLiteral("Magnézium"), QStringLiteral("A12CC05"), QStringLiteral("A12CC005"), QStringLiteral("250 mg"), {15}, {4}},
        {4, QStringLiteral("Cink"), QStringLiteral("A12CB01"), {}, QStringLiteral("15 mg"), {3}, {}},
        {5, QStringLiteral("Omega-3 zsírsavak (EPA, DHA)"), QStringLiteral("C10AX06"), {}, QStringLiteral("1000 mg"), {7}, {2}},
        {6, QStringLiteral("Folsav"), QStringLiteral("B03BB01"), {}, QStringLiteral("400 µg"), {17}, {}},
        {7, QStringLiteral("Vas (vas(II)-fumarát)"), QStringLiteral("B03AA02"), {}, QStringLiteral("14 mg"), {17}, {6}},
        {8, QStringLiteral("Kalcium (kalcium-karbonát)"), QStringLiteral("A12AA04"), {}, QStringLiteral("500 mg"), {4}, {3, 4}},
        {9, QStringLiteral("B12-vitamin (cianokobalamin)"), QStringLiteral("B03BA01"), {}, QStringLiteral("10 µg"), {17, 12}, {}},
        {10, QStringLiteral("Q10 koenzim (ubidekarenon)"), QStringLiteral("C01EB09"), {}, QStringLiteral("100 mg"), {8}, {2}},
        {11, QStringLiteral("Ginkgo biloba kivonat"), QStringLiteral("N06DX02"), {}, QStringLiteral("120 mg"), {13}, {2, 1}},
        {12, QStringLiteral("Orbáncfű kivonat"), QStringLiteral("N06AX25"), {}, QStringLiteral("300 mg"), {12}, {2, 7, 8, 1}},
        {13, QStringLiteral("Lactobacillus rhamnosus (probiotikum)"), QStringLiteral("A07FA01"), {}, QStringLiteral("10⁹ CFU"), {2}, {}},
        {14, QStringLiteral("Szelén"), QStringLiteral("A12CE02"), {}, QStringLiteral("55 µg"), {3}, {}},
        {15, QStringLiteral("Lutein"), QStringLiteral("S01XA"), {}, QStringLiteral("10 mg"), {19}, {}},
        {16, QStringLiteral("Glükózamin-szulfát"), QStringLiteral("M01AX05"), {}, QStringLiteral("1500 mg"), {5}, {1}},
        {17, QStringLiteral("Kondroitin-szulfát"), QStringLiteral("M01AX25"), {}, QStringLiteral("800 mg"), {5}, {2}},
        {18, QStringLiteral("Tőzegáfonya kivonat"), QStringLiteral("G04BX"), {}, QStringLiteral("36 mg PAC"), {18}, {2, 3}},
        {19, QStringLiteral("Melatonin"), QStringLiteral("N05CH01"), {}, QStringLiteral("1 mg"), {11}, {1, 5}},
        {20, QStringLiteral("Kurkuma kivonat (kurkumin)"), QStringLiteral("A05"), {}, QStringLiteral("500 mg"), {5, 10}, {2, 1}},
    };
    // The large database holds a catalogue of a realistic size: the same
    // substances in many forms and extracts as components of their own (with
    // the claims, contraindications and interactions of their substance).
    QList<Component> allComponents = components;
    // Maps a base component id to the ids of its variants. It stays empty in the sample, so the
    // interaction loop below then writes only the base pairs.
    QHash<int, QList<int>> variantsOf;
    if (m_options.large) {
        const QStringList forms = {
            QStringLiteral("citrát"),      QStringLiteral("laktát"),     QStringLiteral("glicinát"),
            QStringLiteral("kivonat"),     QStringLiteral("komplex"),    QStringLiteral("liposzómás"),
            QStringLiteral("retard"),      QStringLiteral("bio"),        QStringLiteral("natúr"),
            QStringLiteral("szerves"),     QStringLiteral("kelát"),      QStringLiteral("olaj"),
            QStringLiteral("koncentrátum"), QStringLiteral("standardizált"), QStringLiteral("fermentált"),
            QStringLiteral("mikrokapszulás"), QStringLiteral("növényi"), QStringLiteral("tengeri"),
            QStringLiteral("hidegen sajtolt"), QStringLiteral("porított")};
        // Variants get ids from 101 up, with forms in the outer loop. The first form gives ids 101
        // to 120 for the twenty components, the second 121 to 140, and so on up to 500. Each
        // variant keeps its base's ATC, amount, indications and contraindications, but its drug
        // code is cleared.
        int id = 100;
        for (const QString &form : forms)
            for (const Component &c : components) {
                Component v = c;
                v.id = ++id;
                v.name = c.name + QStringLiteral(" – ") + form;
                v.drugCode.clear();
                allComponents << v;
                variantsOf[c.id] << v.id;
            }
    }
    // Every component, variants included, becomes a row of ETK_ATC keyed by its id.
    Inserter atc(m_db, QStringLiteral("ETK_ATC"), {QStringLiteral("ID"), QStringLiteral("NEV")});
    for (const Component &c : allComponents)
        atc.row({c.id, c.name});

    Inserter ind(m_db, QStringLiteral("ETK_INDIKACIO_CSOPORT"),
                 {QStringLiteral("ID"), QStringLiteral("KOD"), QStringLiteral("SZINT"), QStringLiteral("NEV")});
    const QList<std::tuple<int, QString, QString>> indications = {
        {1, QStringLiteral("01"), QStringLiteral("Immunrendszer")},
        {2, QStringLiteral("0101"), QStringLiteral("Az immunrendszer normál működésének támogatása")},
        {3, QStringLiteral("0102"), QStringLiteral("A sejtek oxidatív stresszel szembeni védelme")},
        {20, QStringLiteral("02"), QStringLiteral("Csontok és ízületek")},
        {4, QStringLiteral("0201"), QStringLiteral("A csontok normál állapotának fenntartása")},
        {5, QStringLiteral("0202"), QStringLiteral("Az ízületek rugalmassága")},
        {21, QStringLiteral("03"), QStringLiteral("Szív és érrendszer")},
        {7, QStringLiteral("0301"), QStringLiteral("A szív normál működése")},
        {8, QStringLiteral("0302"), QStringLiteral("Energiatermelő anyagcsere")},
        {22, QStringLiteral("04"), QStringLiteral("Idegrendszer")},
        {11, QStringLiteral("0401"), QStringLiteral("Az elalváshoz szükséges idő csökkentése")},
        {12, QStringLiteral("0402"), QStringLiteral("Lelki egyensúly")},
        {13, QStringLiteral("0403"), QStringLiteral("Memória és koncentráció")},
        {23, QStringLiteral("05"), QStringLiteral("Izomműködés")},
        {15, QStringLiteral("0501"), QStringLiteral("Az izmok normál működése, izomgörcsök")},
        {24, QStringLiteral("06"), QStringLiteral("Vérképzés")},
        {17, QStringLiteral("0601"), QStringLiteral("A vörösvértestek normál képződése")},
        {25, QStringLiteral("07"), QStringLiteral("Húgyutak")},
        {18, QStringLiteral("0701"), QStringLiteral("A húgyutak egészsége")},
        {26, QStringLiteral("08"), QStringLiteral("Látás")},
        {19, QStringLiteral("0801"), QStringLiteral("A látás normál állapotának fenntartása")},
        {10, QStringLiteral("0203"), QStringLiteral("Gyulladásos folyamatok mérséklése")},
    };
    // SZINT is half the code length: 01 is level 1 and 0101 level 2. The ids are not in code
    // order; 0203, with id 10, comes last.
    for (const auto &[id, kod, nev] : indications)
        ind.row({id, kod, int(kod.size() / 2), nev});

    Inserter atcInd(m_db, QStringLiteral("ETK_ATC_INDIKACIO"),
                    {QStringLiteral("ATC_ID"), QStringLiteral("IND_ID"), QStringLiteral("NEV")});
    Inserter all(m_db, QStringLiteral("ETK_ALITASOK"), {QStringLiteral("ID"), QStringLiteral("NEV")});
    Inserter allInd(m_db, QStringLiteral("ETK_KAPCS_ALITAS_INDIKACIO"), {QStringLiteral("IND_ID"), QStringLiteral("ALL_ID")});
    int allId = 0;
    // Writes one claim per component and indication. The same sentence goes to ETK_ATC_INDIKACIO,
    // to ETK_ALITASOK under the next claim id, and into a link back to the indication. An
    // indication id that is not in the list leaves indName empty.
    for (const Component &c : allComponents)
        for (int i : c.indications) {
            QString indName;
            for (const auto &[id, kod, nev] : indications)
                if (id == i)
                    indName = nev;
            // For component 1 and indication 2 the claim reads "A(z) C-vitamin (aszkorbinsav)
            // hozzájárul: az immunrendszer normál működésének támogatása."
            const QString claim = QStringLiteral("A(z) %1 hozzájárul: %2.").arg(c.name, indName.toLower());
            atcInd.row({c.id, i, claim});
            all.row({++allId, claim});
            allInd.row({i, allId});
        }

    Inserter ell(m_db, QStringLiteral("ETK_ELLENJAV"), {QStringLiteral("ID"), QStringLiteral("NEV")});
    const QStringList contraindications = {
        QStringLiteral("Terhesség és szoptatás"), QStringLiteral("Antikoaguláns (pl. warfarin) kezelés"),
        QStringLiteral("Vesekőképződési hajlam"), QStringLiteral("Súlyos vesebetegség"),
        QStringLiteral("12 év alatti életkor"), QStringLiteral("Hemokromatózis, vasfelhalmozódás"),
        QStringLiteral("Fényérzékenység"), QStringLiteral("Antidepresszáns gyógyszeres kezelés")};
    // Contraindication ids are positions counted from 1, the same numbers that
    // Component::contraindications uses.
    for (int i = 0; i < contraindications.size(); ++i)
        ell.row({i + 1, contraindications.at(i)});
    Inserter atcEll(m_db, QStringLiteral("ETK_ATC_ELLENJAV"), {QStringLiteral("ELL_ID"), QStringLiteral("ATC_ID")});
    for (const Component &c : allComponents)
        for (int e : c.contraindications)
            atcEll.row({e, c.id});

    Inserter kh(m_db, QStringLiteral("ERK_KH"),
                {QStringLiteral("ATC1_ID"), QStringLiteral("ATC2_ID"), QStringLiteral("KHL_ID"), QStringLiteral("LEIRAS")});
    const QList<std::tuple<int, int, int, QString>> interactions = {
        {8, 7, 3, QStringLiteral("A kalcium csökkenti a vas felszívódását; a bevételeket legalább 2 órával el kell választani.")},
        {4, 7, 3, QStringLiteral("A cink és a vas versengenek a felszívódásért.")},
        {1, 7, 1, QStringLiteral("A C-vitamin javítja a vas felszívódását (kedvező kölcsönhatás).")},
        {8, 3, 2, QStringLiteral("Nagy adagú kalcium csökkentheti a magnézium felszívódását.")},
        {5, 11, 4, QStringLiteral("Együtt fokozhatják a vérzékenységet.")},
        {12, 19, 3, QStringLiteral("Az orbáncfű enzimindukció révén csökkentheti a melatonin hatását.")},
        {2, 8, 1, QStringLiteral("A D3-vitamin segíti a kalcium felszívódását (kedvező kölcsönhatás).")},
        {20, 5, 3, QStringLiteral("Együtt fokozhatják a vérzékenységet.")},
    };
    // Each interaction is written in both directions. In the benchmark database every variant of
    // the second component is also paired both ways with the first; for 8 and 7 that adds 8 with
    // each variant of 7, and each variant of 7 with 8.
    for (const auto &[a, b, level, text] : interactions) {
        kh.row({a, b, level, text});
        kh.row({b, a, level, text});
        for (int v : variantsOf.value(b)) {
            kh.row({a, v, level, text});
            kh.row({v, a, level, text});
        }
    }

    // Products: made-up names, each with one to three components.
    const QList<std::tuple<QString, QString, QList<int>>> products = {
        {QStringLiteral("Immunomix C+Cink"), QStringLiteral("filmtabletta"), {1, 4}},
        {QStringLiteral("Napfény D3 2000 NE"), QStringLiteral("lágyzselatin kapszula"), {2}},
        {QStringLiteral("Magnefit 250"), QStringLiteral("pezsgőtabletta"), {3}},
        {QStringLiteral("Csontbarát Ca+D3"), QStringLiteral("tabletta"), {8, 2}},
        {QStringLiteral("Tengerszív Omega-3"), QStringLiteral("lágyzselatin kapszula"), {5}},
        {QStringLiteral("Anyaváró Folsav"), QStringLiteral("tabletta"), {6, 9}},
        {QStringLiteral("Vasember Ferro"), QStringLiteral("kapszula"), {7, 1}},
        {QStringLiteral("Energiaforrás Q10"), QStringLiteral("kapszula"), {10}},
        {QStringLiteral("Emlékező Ginkgo"), QStringLiteral("filmtabletta"), {11}},
        {QStringLiteral("Derűlátó Orbáncfű"), QStringLiteral("kapszula"), {12}},
        {QStringLiteral("Bélbarát Probio"), QStringLiteral("kapszula"), {13}},
        {QStringLiteral("Szelén-Vita"), QStringLiteral("tabletta"), {14, 1}},
        {QStringLiteral("Tisztánlátó Lutein"), QStringLiteral("kapszula"), {15}},
        {QStringLiteral("Ízületőr Glükozamin"), QStringLiteral("tabletta"), {16, 17}},
        {QStringLiteral("Áfonyakert Uro"), QStringLiteral("kapszula"), {18, 1}},
        {QStringLiteral("Álomkapu Melatonin"), QStringLiteral("tabletta"), {19}},
        {QStringLiteral("Aranygyökér Kurkuma"), QStringLiteral("kapszula"), {20}},
        {QStringLiteral("Izomnyugtató Mg+B12"), QStringLiteral("filmtabletta"), {3, 9}},
        {QStringLiteral("Családi Multivitamin"), QStringLiteral("rágótabletta"), {1, 2, 4}},
        {QStringLiteral("Sportoló Magnézium Forte"), QStringLiteral("por"), {3}},
    };
    Inserter torzs(m_db, QStringLiteral("ETK_TORZS"),
                   {QStringLiteral("QMT_ID"), QStringLiteral("GY_NEV"), QStringLiteral("GYFORMA"), QStringLiteral("HATONEV"),
                    QStringLiteral("OGYI_TKSZ"), QStringLiteral("ADAGOLAS"), QStringLiteral("FORGALMAZO_NEVE"),
                    QStringLiteral("TT"), QStringLiteral("SZ"), QStringLiteral("REND_FI"), QStringLiteral("DDD"),
                    QStringLiteral("GY_KISZ"), QStringLiteral("QMTHATKOD"), QStringLiteral("ATC_QMT")});
    Inserter atcTorzs(m_db, QStringLiteral("ETK_ATC_TORZS"), {QStringLiteral("NEV_ID"), QStringLiteral("ATC_ID"), QStringLiteral("TXT")});
    Inserter kapcs(m_db, QStringLiteral("ETK_TORZS_KAPCS"), {QStringLiteral("ETK_TORZS_ID"), QStringLiteral("KAPCS_ID")});
    Inserter kapcsEll(m_db, QStringLiteral("ETK_KAPCS_ELLENJAV"), {QStringLiteral("ETK_KAPCS_ID"), QStringLiteral("ELL_ID")});
    Inserter words(m_db, QStringLiteral("DICT_TERMEKKERESO"),
                   {QStringLiteral("NEV"), QStringLiteral("TIPUS"), QStringLiteral("KERESO"), QStringLiteral("NAGYNEV")});
    const QStringList catalogueMakers = {QStringLiteral("Zöldlevél Natura Kft."), QStringLiteral("Vitamin Minta Bt."),
                                         QStringLiteral("Gyógynövény Példa Zrt.")};
    // One product: its components (indexes into allComponents), name and form.
    int serial = 0;
    // Adds one product. parts are indexes into allComponents, not component ids, and must not be
    // empty because the first part is the main component. It writes the product row, one amount
    // row per part, one link row under the serial and one row per distinct contraindication of its
    // parts, plus a type 5 search word.
    const auto addProduct = [&](const QString &name, const QString &form, const QList<int> &parts) {
        ++serial;
        // Product ids are E followed by the serial padded to twelve digits; the serial also serves
        // as the KAPCS id.
        const QString id = QStringLiteral("E%1").arg(serial, 12, 10, QLatin1Char('0'));
        QStringList names;
        QSet<int> ells;
        for (int c : parts) {
            const Component &comp = allComponents.at(c);
            names << comp.name;
            atcTorzs.row({id, comp.id, comp.amount});
            for (int e : comp.contraindications)
                ells.insert(e);
        }
        // The main component gives the ATC; its drug code is used only when the product has a
        // single part.
        const Component &main = allComponents.at(parts.first());
        // The 14 values follow the column order. The registration text is 10000 + 37 × serial,
        // then 2020 + serial % 6 after the slash, so serial 1 gives 10037 before the slash.
        torzs.row({id, name, form, names.join(QStringLiteral(", ")),
                   QStringLiteral("OÉTI-nr.: %1/%2").arg(10000 + serial * 37).arg(2020 + serial % 6),
                   QStringLiteral("Naponta 1 %1 étkezés után, bőséges folyadékkal.").arg(form),
                   m_rng.pick(catalogueMakers), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                   QStringLiteral("1"), QStringLiteral("%1x").arg(m_rng.pick(QList<int>{20, 30, 60, 90})),
                   parts.size() == 1 ? main.drugCode : QString(), main.atc});
        kapcs.row({id, serial});
        // Contraindications collected over all parts are deduplicated by the set and sorted, so
        // the rows do not depend on QSet order.
        QList<int> sorted(ells.cbegin(), ells.cend());
        std::sort(sorted.begin(), sorted.end());
        for (int e : sorted)
            kapcsEll.row({serial, e});
        // A supplement entry of the type-ahead list.
        words.row({name, 5, id, name.toUpper()});
    };
    // The fixed products list component ids from 1, which become allComponents indexes by
    // subtracting one: ids 1 to 20 sit at indexes 0 to 19.
    for (const auto &[name, form, parts] : products) {
        QList<int> indexes;
        for (int c : parts)
            indexes << c - 1;
        addProduct(name, form, indexes);
    }
    if (m_options.large) {
        // About as many supplements as the national list notifies: made-up
        // brand words, the main component's first word and a strength.
        const QStringList brands = {
            QStringLiteral("Naturella"), QStringLiteral("VitaPlus"),   QStringLiteral("Herbária Minta"),
            QStringLiteral("BioKert"),   QStringLiteral("Egészségfa"), QStringLiteral("Napsugár"),
            QStringLiteral("Zöldág"),    QStringLiteral("Pannon Vita"), QStringLiteral("Aranyalma"),
            QStringLiteral("Forrásvíz"), QStringLiteral("Erdőmező"),   QStringLiteral("Tavaszi"),
            QStringLiteral("Kék Duna"),  QStringLiteral("Vitalitás"),  QStringLiteral("Családi"),
            QStringLiteral("Sportoló"),  QStringLiteral("Nagymama"),   QStringLiteral("Hegyvidék"),
            QStringLiteral("Tündérkert"), QStringLiteral("Balaton"),   QStringLiteral("Alföldi"),
            QStringLiteral("Mecsek"),    QStringLiteral("Tisza"),      QStringLiteral("Bükk"),
            QStringLiteral("Hortobágy")};
        const QStringList strengths = {
            QStringLiteral("Forte"), QStringLiteral("Plus"),   QStringLiteral("Max"),    QStringLiteral("Duo"),
            QStringLiteral("Junior"), QStringLiteral("Active"), QStringLiteral("Extra"), QStringLiteral("Premium"),
            QStringLiteral("500"),   QStringLiteral("1000"),   QStringLiteral("2000 NE"), QStringLiteral("Komplex")};
        const QStringList forms = {QStringLiteral("tabletta"), QStringLiteral("kapszula"), QStringLiteral("filmtabletta"),
                                   QStringLiteral("pezsgőtabletta"), QStringLiteral("por"), QStringLiteral("szirup"),
                                   QStringLiteral("lágyzselatin kapszula"), QStringLiteral("rágótabletta")};
        // The loop stops at serial 15000, counting the twenty fixed products, so 14980 generated
        // products follow; addProduct raises serial by exactly one each time.
        const int total = 15000;
        while (serial < total) {
            QList<int> parts;
            // This local count hides the count() member only inside the loop body; the count()
            // calls at the end of the method still reach the member.
            const int count = m_rng.between(1, 5);
            // Draws distinct indexes until the list holds count of them; the 420 components of the
            // benchmark database leave plenty to choose from.
            while (parts.size() < count) {
                const int c = m_rng.below(int(allComponents.size()));
                if (!parts.contains(c))
                    parts << c;
            }
            // The name uses the first word of the main component, so a variant named "Magnézium –
            // citrát" contributes just Magnézium between the brand and the strength.
            const QString word = allComponents.at(parts.first()).name.section(QLatin1Char(' '), 0, 0);
            addProduct(QStringLiteral("%1 %2 %3").arg(m_rng.pick(brands), word, m_rng.pick(strengths)),
                       m_rng.pick(forms), parts);
        }
    }
    // Search words for components are type 2 with a drug code and type 6 otherwise, keyed by the
    // id as text. Aid groups are type 4, keyed by ISO prefix. Products were already added as type
    // 5 inside addProduct.
    for (const Component &c : allComponents)
        words.row({c.name, c.drugCode.isEmpty() ? 6 : 2, QString::number(c.id), c.name.toUpper()});
    for (const auto &[iso, group] : std::as_const(m_aidGroups))
        words.row({group, 4, iso, group.toUpper()});
    // Aid names are added as type 3 only in the sample; the benchmark database, with 3000 variants
    // per item, leaves them out.
    if (!m_options.large)
        for (const QString &aid : std::as_const(m_aidNames))
            words.row({aid, 3, aid, aid.toUpper()});

    // Counts every inserter of this method once, after all rows, including the rows that
    // addProduct wrote.
    for (const auto &[name, inserter] : {std::pair{"ETK_ATC", &atc}, std::pair{"ETK_INDIKACIO_CSOPORT", &ind},
                                          std::pair{"ETK_ATC_INDIKACIO", &atcInd}, std::pair{"ETK_ALITASOK", &all},
                                          std::pair{"ETK_KAPCS_ALITAS_INDIKACIO", &allInd}, std::pair{"ETK_ELLENJAV", &ell},
                                          std::pair{"ETK_ATC_ELLENJAV", &atcEll}, std::pair{"ERK_KH", &kh},
                                          std::pair{"ETK_TORZS", &torzs}, std::pair{"ETK_ATC_TORZS", &atcTorzs},
                                          std::pair{"ETK_TORZS_KAPCS", &kapcs}, std::pair{"ETK_KAPCS_ELLENJAV", &kapcsEll},
                                          std::pair{"DICT_TERMEKKERESO", &words}})
        count(QString::fromLatin1(name), inserter->count());
}

// ------------------------------------------------------------- courses --

void Generator::writeCourses()
{
    // Reads specialties.tsv again with the same 1 to 9999 code filter as
    // writeSpecialtiesAndDoctors. It writes the course specialty rows and keeps the id and name
    // pairs for the courses.
    Inserter kapcs(m_db, QStringLiteral("DOREZ_KAPCS"), {QStringLiteral("ID"), QStringLiteral("SZVIZSGA")});
    QList<QPair<int, QString>> specialties;
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("specialties.tsv")), 3)) {
        const int kod = f.at(1).toInt();
        if (kod > 0 && kod < 10000) {
            kapcs.row({f.at(0).toInt(), f.at(2)});
            specialties << qMakePair(f.at(0).toInt(), f.at(2));
        }
    }
    const QStringList universities = {QStringLiteral("Semmelweis Egyetem"), QStringLiteral("Debreceni Egyetem"),
                                      QStringLiteral("Szegedi Tudományegyetem"), QStringLiteral("Pécsi Tudományegyetem")};
    const QStringList titles = {QStringLiteral("Aktualitások a(z) %1 területén"),
                                QStringLiteral("%1: kötelező szintentartó tanfolyam"),
                                QStringLiteral("Gyógyszeres terápia a(z) %1 gyakorlatában"),
                                QStringLiteral("Esetmegbeszélések – %1")};
    Inserter data(m_db, QStringLiteral("DOREZ_DATA"),
                  {QStringLiteral("SzűrésMind"), QStringLiteral("Szakképesítés"), QStringLiteral("Egyetem"),
                   QStringLiteral("Főcím"), QStringLiteral("Naptári félév"), QStringLiteral("Szervező"),
                   QStringLiteral("Kódszám"), QStringLiteral("Nap/Óra"), QStringLiteral("Vizsga"),
                   QStringLiteral("Kezdete"), QStringLiteral("Pont")});
    // Writes 40 courses in the sample and 3000 in the benchmark database. specialties must not be
    // empty, because the specialty is chosen by i % size.
    const int courses = m_options.large ? 3000 : 40;
    for (int i = 0; i < courses; ++i) {
        const auto &[id, name] = specialties.at(i % specialties.size());
        // The university changes every third course, so courses 0 to 2 share one.
        const QString uni = universities.at((i / 3) % universities.size());
        const int days = m_rng.between(1, 5);
        // Even and odd i take different semester labels, years and start months: even i gives
        // month 7, 9 or 11, and odd i month 2, 4 or 6. The day is 1 + (7 × i) % 28, so i = 1
        // starts on day 8 of month 2. The code number is 100 + i padded to five digits. Nap/Óra
        // and Pont both follow from days: 3 days give 3/24 and 24.
        data.row({id, name, uni, titles.at(i % titles.size()).arg(name.toLower()),
                  i % 2 ? QStringLiteral("2027/I") : QStringLiteral("2026/II"),
                  QStringLiteral("%1, Továbbképzési Központ").arg(uni),
                  QStringLiteral("TK/%1/%2").arg(i % 2 ? QStringLiteral("2027.I") : QStringLiteral("2026.II")).arg(100 + i, 5, 10, QLatin1Char('0')),
                  QStringLiteral("%1/%2").arg(days).arg(days * 8),
                  m_rng.chance(50) ? QStringLiteral("van") : QStringLiteral("nincs"),
                  QStringLiteral("%1.%2.%3").arg(i % 2 ? 2027 : 2026).arg(i % 2 ? 1 + i % 6 : 7 + i % 6, 2, 10, QLatin1Char('0')).arg(1 + (i * 7) % 28, 2, 10, QLatin1Char('0')),
                  QString::number(days * 8)});
    }
    count(QStringLiteral("DOREZ_KAPCS"), kapcs.count());
    count(QStringLiteral("DOREZ_DATA"), data.count());
}

// ------------------------------------------------------------- adverts --

void Generator::writeAdverts()
{
    // Each advert row is a type, a list of values each ended by #, and a page name.
    Inserter ins(m_db, QStringLiteral("DICT_REKLAM"),
                 {QStringLiteral("tipus"), QStringLiteral("value_list"), QStringLiteral("url")});
    ins.row({QStringLiteral("ATC"), QStringLiteral("C10AA#C10AX#C10BA#"), QStringLiteral("minta_lipid.htm")});
    ins.row({QStringLiteral("ATC"), QStringLiteral("B01#"), QStringLiteral("minta_antitrombotikus.htm")});
    ins.row({QStringLiteral("ATC"), QStringLiteral("N06AB#N06AG#"), QStringLiteral("minta_depresszio.htm")});
    ins.row({QStringLiteral("BNO"), QStringLiteral("I10#I11#I50#"), QStringLiteral("minta_hypertonia.htm")});
    ins.row({QStringLiteral("BNO"), QStringLiteral("J45#J44#"), QStringLiteral("minta_legzes.htm")});
    // Pack adverts: the first packs of two brands.
    QStringList ids;
    // The loop walks all packs but keeps only the QMT ids of the first three, in m_packs order,
    // whose ATC starts with R06.
    for (const Pack &p : std::as_const(m_packs))
        if (p.atc.startsWith(QLatin1String("R06")) && ids.size() < 3)
            ids << p.qmtId;
    // The ids are joined with # and end with one; with no R06 pack the value is just #.
    ins.row({QStringLiteral("IDENT"), ids.join(QLatin1Char('#')) + QLatin1Char('#'), QStringLiteral("minta_termek.htm")});
    count(QStringLiteral("DICT_REKLAM"), ins.count());
}

} // namespace tavrex::sampledb
