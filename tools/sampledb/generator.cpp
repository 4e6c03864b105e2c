/*
 * Builds a sample SQLite drug database inside one transaction. It reads TSV files from the
 * options' data directory, can add synthetic ingredients and interactions for the large benchmark
 * build, derives packs from ingredients and combinations, attaches subsidy points, and then writes
 * each table row by row through Inserter, passing each table's row count to count(). The loaders
 * fill member lists (m_ingredients, m_combos, m_interactions, m_packs and the lookup hashes), and
 * the write steps later read them, so run() fixes an order that later steps depend on. Every
 * random choice draws from the one m_rng seeded from the options, so adding, removing or
 * reordering a draw changes every value generated after it.
 */
#include "generator.h"

#include "inserter.h"
#include "tsv.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace tavrex::sampledb {

namespace {

// Manufacturer names; makePacks picks one at random for each brand, and it becomes the pack's
// maker column.
const QStringList kMakers = {
    QStringLiteral("Kőrisfa Pharma Zrt."),      QStringLiteral("Ezüstfenyő Labor Kft."),
    QStringLiteral("Napraforgó Medica Kft."),   QStringLiteral("Hársfa Generikum Zrt."),
    QStringLiteral("Gyöngyvirág Pharma Kft."),  QStringLiteral("Cserfa Gyógyszergyártó Kft."),
    QStringLiteral("Vadrózsa Medical Zrt."),    QStringLiteral("Borostyán Labor Kft."),
    QStringLiteral("Jegenye Pharma Kft."),      QStringLiteral("Tavaszmező Gyógyszer Kft."),
};

// Endings appended to a brand stem in brandFor. After repeated collisions, a syllable is put
// between the stem and the ending.
const QStringList kBrandEndings = {
    QStringLiteral("ex"), QStringLiteral("or"), QStringLiteral("in"), QStringLiteral("an"),
    QStringLiteral("ol"), QStringLiteral("ix"), QStringLiteral("um"), QStringLiteral("al"),
    QStringLiteral("on"), QStringLiteral("et"), QStringLiteral("ar"), QStringLiteral("id"),
};

// Two-letter syllables. Three of them plus a group stem make a synthetic ingredient name. One of
// them prefixes the base of every brand after the first, and brandFor inserts one when a brand
// keeps colliding.
const QStringList kSyllables = {
    QStringLiteral("ka"), QStringLiteral("lo"), QStringLiteral("me"), QStringLiteral("ri"),
    QStringLiteral("to"), QStringLiteral("va"), QStringLiteral("ze"), QStringLiteral("no"),
    QStringLiteral("bi"), QStringLiteral("du"), QStringLiteral("fe"), QStringLiteral("ga"),
    QStringLiteral("ni"), QStringLiteral("pa"), QStringLiteral("su"), QStringLiteral("te"),
    QStringLiteral("ro"), QStringLiteral("mi"), QStringLiteral("la"), QStringLiteral("de"),
};

// Tablet shapes, picked for solid oral packs that are not capsules and for the changed shapes in
// GY_GYOGYSZER_YQV rows.
const QStringList kShapes = {
    QStringLiteral("kerek"), QStringLiteral("torpedó"), QStringLiteral("háromszög"),
    QStringLiteral("szögletes"), QStringLiteral("többszögletes"), QStringLiteral("D-alak"),
    QStringLiteral("szív"), QStringLiteral("különleges"), QStringLiteral("egyeb"),
};

// Every word of the colour search list, white most often.
const QStringList kColours = {
    QStringLiteral("fehér"), QStringLiteral("sárga"), QStringLiteral("rózsaszín"),
    QStringLiteral("kék"), QStringLiteral("narancssárga"), QStringLiteral("barna"),
    QStringLiteral("zöld"), QStringLiteral("vörös"), QStringLiteral("többszin"),
    QStringLiteral("fehér"), QStringLiteral("áttetsző"), QStringLiteral("szürke"),
    QStringLiteral("fekete"), QStringLiteral("drapp"), QStringLiteral("lila"),
    QStringLiteral("fehér"),
};

// Stems of invented ingredient names by group, so that the benchmark
// database's names look like their group's.
QString stemFor(const QString &group)
{
    // Function-local static, so the table is built once on first call. It is keyed by
    // five-character group code; for example, stemFor("C10AA") gives "sztatin".
    static const QHash<QString, QString> stems = {
        {QStringLiteral("C09AA"), QStringLiteral("pril")},   {QStringLiteral("C10AA"), QStringLiteral("sztatin")},
        {QStringLiteral("J01MA"), QStringLiteral("floxacin")}, {QStringLiteral("N06AB"), QStringLiteral("oxetin")},
        {QStringLiteral("C08CA"), QStringLiteral("dipin")},  {QStringLiteral("C07AB"), QStringLiteral("olol")},
        {QStringLiteral("C09CA"), QStringLiteral("zartán")}, {QStringLiteral("A02BC"), QStringLiteral("prazol")},
        {QStringLiteral("J01FA"), QStringLiteral("micin")},  {QStringLiteral("J01DD"), QStringLiteral("cefin")},
        {QStringLiteral("B01AF"), QStringLiteral("xaban")},  {QStringLiteral("A10BH"), QStringLiteral("gliptin")},
        {QStringLiteral("G04BE"), QStringLiteral("afil")},   {QStringLiteral("N05BA"), QStringLiteral("azepam")},
        {QStringLiteral("L01XE"), QStringLiteral("tinib")},  {QStringLiteral("J02AC"), QStringLiteral("konazol")},
        {QStringLiteral("M01AE"), QStringLiteral("profen")}, {QStringLiteral("N02CC"), QStringLiteral("triptán")},
    };
    // Any group missing from the table gets the fallback stem "in", so every synthetic name still
    // ends in a stem.
    return stems.value(group, QStringLiteral("in"));
}

// Strengths are separated by commas; a comma between two digits is a decimal comma.
QStringList splitStrengths(const QString &text)
{
    // Scans character by character rather than using split, because a comma that follows a digit
    // must stay inside the current strength.
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Example: for "2,5 mg, 5 mg", the first comma follows '2' and is kept, while the second
        // follows 'g' and splits, giving ["2,5 mg", "5 mg"]. A comma at index 0 never splits,
        // because i > 0 is required.
        if (c == QLatin1Char(',') && i > 0 && !text.at(i - 1).isDigit()) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing piece is kept only if it is non-blank, so text ending in "mg," adds no empty last
    // entry. An empty input gives an empty list.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

QString ingredientCode(const QString &atc)
{
    // Turns a seven-character ATC into the eight-character ingredient code by inserting '0' after
    // the group part. For example, "C10AA01" becomes "C10AA" + "0" + "01" = "C10AA001", the shape
    // the interaction keys in writeInteractions use.
    return atc.left(5) + QLatin1Char('0') + atc.mid(5, 2);
}

QString capitalised(const QString &s)
{
    // Upper-cases only the first character and leaves the rest as given. An empty string is
    // returned unchanged instead of indexing into it.
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

QStringList expand(const QString &codeLine)
{
    // Only the part before the first comma counts, so "c10aa001,01" is matched as "C10AA001". The
    // result lists the prefixes of length 8, 5, 4, 3 and 1 without repeats: "C10AA001", "C10AA",
    // "C10A", "C10", "C". This lets a pack meet interactions and herbs filed under any of its
    // group levels.
    const QString code = codeLine.section(QLatin1Char(','), 0, 0).trimmed().toUpper();
    QStringList out;
    // For a code shorter than 8, left(len) returns the whole code more than once, and the contains
    // check keeps only the first copy. "C10AA" therefore yields "C10AA", "C10A", "C10", "C".
    for (int len : {8, 5, 4, 3, 1}) {
        const QString c = code.left(len);
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    }
    return out;
}

QString administration(const QString &form)
{
    // The checks run in order and the first match wins. A form mentioning both "injekció" and
    // "gél" is therefore "P", and anything matching no keyword falls to "O".
    if (form.contains(QStringLiteral("injekció")) || form.contains(QStringLiteral("fecskendő")))
        return QStringLiteral("P");
    if (form.contains(QStringLiteral("gél")) || form.contains(QStringLiteral("krém")))
        return QStringLiteral("K");
    if (form.contains(QStringLiteral("inhaláció")))
        return QStringLiteral("I");
    if (form.contains(QStringLiteral("végbél")))
        return QStringLiteral("R");
    return QStringLiteral("O");
}

QString interactionRoute(const QString &adm)
{
    // Maps the pack administration code to the route code used for interactions. "K" becomes "S";
    // "R" and every other code fall through to "O".
    if (adm == QLatin1String("P"))
        return QStringLiteral("P");
    if (adm == QLatin1String("K"))
        return QStringLiteral("S");
    if (adm == QLatin1String("I"))
        return QStringLiteral("I");
    return QStringLiteral("O");
}

QStringList packSizes(const QString &form)
{
    // Parenteral forms are tested first through administration(), so an injection form never
    // reaches the keyword checks below.
    if (administration(form) == QLatin1String("P"))
        return {QStringLiteral("1x"), QStringLiteral("5x"), QStringLiteral("10x")};
    if (form.contains(QStringLiteral("gél")))
        return {QStringLiteral("1x50 g"), QStringLiteral("1x100 g")};
    if (form.contains(QLatin1String("spray")) || form.contains(QStringLiteral("inhaláció")))
        return {QStringLiteral("1x200 adag")};
    // The "por" exclusion sends a form such as "por szuszpenzióhoz" to the powder branch, giving
    // "30x" and "1x100 ml" instead of only "1x100 ml".
    if (form.contains(QStringLiteral("szuszpenzió")) && !form.contains(QLatin1String("por")))
        return {QStringLiteral("1x100 ml")};
    if (form.contains(QLatin1String("por")))
        return {QStringLiteral("30x"), QStringLiteral("1x100 ml")};
    if (form.contains(QStringLiteral("kúp")))
        return {QStringLiteral("10x")};
    // The default list is for tablets and capsules. Its counted sizes ("28x" and so on) are the
    // ones writePacks can turn into a pack count.
    return {QStringLiteral("28x"), QStringLiteral("30x"), QStringLiteral("60x"), QStringLiteral("90x")};
}

bool solidOral(const QString &form)
{
    // Decides whether writePacks gives a pack a random shape, colour and tablet and blister
    // pictures, or the value "egyeb".
    return form.contains(QLatin1String("tabletta")) || form.contains(QLatin1String("kapszula"));
}

QVariant nullable(const QString &s, bool isNull)
{
    // Returns an invalid QVariant instead of the string when isNull is set, so that one column can
    // be left without a value while the others keep theirs.
    return isNull ? QVariant() : QVariant(s);
}

} // namespace

// The initializer for m_rng reads m_options.seed. Members initialise in declaration order, not in
// the order of this list, so m_options must stay declared before m_rng in the class.
Generator::Generator(sqlite3 *db, Options options)
    : m_db(db), m_options(std::move(options)), m_rng(m_options.seed)
{
}

QString Generator::dataFile(const QString &name) const
{
    // Resolves a TSV file name against the data directory given in the options.
    return QDir(m_options.dataDir).filePath(name);
}

void Generator::run()
{
    // Every insert below runs inside this one transaction and becomes visible only at the COMMIT
    // at the end of run().
    exec(m_db, QStringLiteral("BEGIN"));
    loadIngredients();
    // Synthetic ingredients are added before interactions and packs, so that the large build also
    // gives them interactions, packs and search words.
    if (m_options.large)
        makeSyntheticIngredients();
    loadInteractions();
    // This step needs the full ingredient list, synthetic ones included, because it draws
    // interaction codes from m_ingredients.
    if (m_options.large)
        makeSyntheticInteractions();
    loadPoints();
    loadBnos();
    // makePacks reads m_ingredients and m_combos, so both loaders must run before it.
    makePacks();
    // Edits packs in place using m_points. It must therefore follow makePacks and whatever fills
    // m_points.
    assignSubsidyPoints();
    writeDictionaries();
    writeIngredientCodes();
    writeInteractions();
    // writePacks depends on the EU90 and EU100 lines added by assignSubsidyPoints and on
    // m_interactions for the per-pack interaction maximum.
    writePacks();
    writeSpecialtiesAndDoctors();
    writeLegislation();
    writeDiagnoses();
    writeAids();
    // Reads m_aidGroups and m_aidNames. Whatever fills them must have run before this call.
    writeDrugSearchWords();
    writeCatalogue();
    writeCourses();
    writeAdverts();
    writeInfo();
    exec(m_db, QStringLiteral("COMMIT"));
}

// ------------------------------------------------------------ ingredients --

void Generator::loadIngredients()
{
    // Column 0 is the group code and column 1 its name. The same map later drives the group rows
    // of DICT_QMTHATOKOD and the group list for synthetic ingredients.
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("groups.tsv")), 2))
        m_groupNames.insert(f.at(0), f.at(1));

    for (const QStringList &f : readTsv(dataFile(QStringLiteral("ingredients.tsv")), 11)) {
        Ingredient in;
        in.atc = f.at(0);
        in.code = ingredientCode(in.atc);
        in.name = f.at(1);
        // Column 2 lists forms separated by '|', each as "name:strengths" with an optional "@ATC".
        // For example, "filmtabletta:10 mg, 20 mg@C10AA07" gives the name "filmtabletta", the
        // strengths ["10 mg", "20 mg"] and the pack ATC "C10AA07".
        for (const QString &formText : f.at(2).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            Form form;
            form.name = formText.section(QLatin1Char(':'), 0, 0).trimmed();
            // section(':', 1) with no end index keeps everything after the first colon, later
            // colons included.
            QString rest = formText.section(QLatin1Char(':'), 1);
            if (rest.contains(QLatin1Char('@'))) {
                // Without '@', packAtc stays empty, and makeProduct then falls back to the
                // ingredient's own ATC.
                form.packAtc = rest.section(QLatin1Char('@'), 1).trimmed();
                rest = rest.section(QLatin1Char('@'), 0, 0);
            }
            form.strengths = splitStrengths(rest);
            in.forms << form;
        }
        in.rend = f.at(3);
        in.terh = f.at(4);
        in.szopt = f.at(5);
        in.gepek = f.at(6);
        in.wada = f.at(8);
        in.excipient = f.at(9);
        in.control = f.at(10);
        // Lets combination rows below translate a component ATC into the code of a known
        // ingredient.
        m_codeByAtc.insert(in.atc, in.code);
        m_ingredients << in;
    }

    for (const QStringList &f : readTsv(dataFile(QStringLiteral("combos.tsv")), 5)) {
        Combo c;
        c.code = f.at(0);
        c.atc = f.at(1);
        // Components are ATC codes separated by ';'. An ATC with no loaded ingredient still gets a
        // code of the same shape from ingredientCode, so a combination never has a blank
        // component.
        for (const QString &atc : f.at(2).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            c.components << m_codeByAtc.value(atc, ingredientCode(atc));
        c.form = f.at(3);
        c.strengths = splitStrengths(f.at(4));
        m_combos << c;
    }
}

void Generator::makeSyntheticIngredients()
{
    // Invented molecules in the real five-character groups, coded with three
    // digits from 100 so that they never meet a real code.
    QStringList groups;
    // Only five-character group codes are used, so each synthetic code is a real group followed by
    // three digits.
    for (auto it = m_groupNames.cbegin(); it != m_groupNames.cend(); ++it)
        if (it.key().size() == 5)
            groups << it.key();
    // QHash iteration order is arbitrary. Sorting fixes the round-robin order below, and with it
    // the codes each index receives.
    std::sort(groups.begin(), groups.end());
    // Group to an ingredient that has forms, used as a template. insert overwrites, so the last
    // such ingredient in m_ingredients wins for each group.
    QHash<QString, const Ingredient *> modelOf;
    for (const Ingredient &in : std::as_const(m_ingredients))
        if (!in.forms.isEmpty())
            modelOf.insert(in.code.left(5), &in);

    // Seeded with the real names so that no synthetic name repeats a real one, and extended below
    // so synthetic names stay unique among themselves.
    QSet<QString> names;
    for (const Ingredient &in : std::as_const(m_ingredients))
        names.insert(in.name);
    const int wanted = 11000;
    QList<Ingredient> made;
    for (int i = 0; i < wanted; ++i) {
        // Round robin over the groups: index i uses group i % n in round k = i / n. With 200
        // groups, i = 0..199 get round 0 and codes ending in "100", and i = 200 starts round 1
        // with "101".
        const QString group = groups.at(i % groups.size());
        const int k = i / int(groups.size());
        Ingredient in;
        in.synthetic = true;
        in.code = group + QString::number(100 + k);
        // The ATC suffix is 10 + k % 90, which is always two digits from "10" to "99". It repeats
        // after 90 rounds, while the code suffix 100 + k keeps growing.
        in.atc = group + QStringLiteral("%1").arg(10 + k % 90, 2, 10, QLatin1Char('0'));
        QString name;
        // Draws three syllables plus the group stem until the name is unused. The loop ends only
        // once a free combination is found.
        do {
            name = m_rng.pick(kSyllables) + m_rng.pick(kSyllables) + m_rng.pick(kSyllables)
                   + stemFor(group);
        } while (names.contains(name));
        names.insert(name);
        in.name = name;
        const Ingredient *model = modelOf.value(group);
        if (model) {
            // Synthetic ingredients copy their template's forms and warning codes. packAtc is
            // cleared so their packs carry the synthetic ATC rather than the template's pack ATC.
            in.forms = model->forms;
            for (Form &f : in.forms)
                f.packAtc.clear();
            in.rend = model->rend;
            in.terh = model->terh;
            in.szopt = model->szopt;
            in.gepek = model->gepek;
            in.wada = model->wada;
            in.excipient = model->excipient;
            in.control = model->control;
        } else {
            // For groups with no template, one film tablet form with two strengths and fixed
            // warning codes is used.
            in.forms = {Form{QStringLiteral("filmtabletta"),
                             {QStringLiteral("10 mg"), QStringLiteral("20 mg")}, {}}};
            in.rend = QStringLiteral("V");
            in.terh = QStringLiteral("2");
            in.szopt = QStringLiteral("3");
            in.gepek = QStringLiteral("1");
        }
        made << in;
    }
    // Appended only after the loop, because modelOf holds pointers into m_ingredients, and
    // appending during the loop could reallocate the list and leave those pointers dangling.
    m_ingredients += made;
}

// ----------------------------------------------------------- interactions --

void Generator::loadInteractions()
{
    // IDs are pre-incremented, so the first loaded interaction gets 1001.
    int id = 1000;
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("interactions.tsv")), 7)) {
        Interaction in;
        in.code1 = f.at(0);
        in.code2 = f.at(1);
        in.mode = f.at(2);
        // An empty level column becomes a null QVariant. writePacks skips such rows when it works
        // out the most severe level.
        in.level = f.at(3).isEmpty() ? QVariant() : QVariant(f.at(3).toInt());
        in.text = f.at(4).toInt();
        in.literature = f.at(5).toInt();
        in.id = ++id;
        m_interactions << in;
        // A "1" in column 6 also stores the reverse direction, with codes swapped and its own id.
        if (f.at(6) == QLatin1String("1")) {
            Interaction back = in;
            std::swap(back.code1, back.code2);
            back.id = ++id;
            m_interactions << back;
        }
    }
}

void Generator::makeSyntheticInteractions()
{
    QStringList molecules, g5, g4, g3;
    QSet<QString> seen5, seen4, seen3;
    // Gathers every ingredient code and the distinct 5-, 4- and 3-character prefixes, in
    // first-seen order. Each list is paired with a set only to test for repeats quickly.
    for (const Ingredient &in : std::as_const(m_ingredients)) {
        molecules << in.code;
        for (auto [len, list, seen] : {std::tuple{5, &g5, &seen5}, std::tuple{4, &g4, &seen4},
                                       std::tuple{3, &g3, &seen3}}) {
            const QString g = in.code.left(len);
            if (!seen->contains(g)) {
                seen->insert(g);
                *list << g;
            }
        }
    }
    // Keys are ordered pairs "code1|code2", seeded from the loaded interactions so that generated
    // rows never repeat a direction that already exists.
    QSet<QString> pairs;
    for (const Interaction &in : std::as_const(m_interactions))
        pairs.insert(in.code1 + QLatin1Char('|') + in.code2);
    // The draw r is compared against 80, 93 and 98. Below 80 picks a molecule, up to 92 a
    // five-character group, up to 97 a four-character group, and the rest a three-character group.
    // For example, r = 85 gives a five-character group.
    auto pickCode = [&]() -> QString {
        const int r = m_rng.below(100);
        if (r < 80)
            return m_rng.pick(molecules);
        if (r < 93)
            return m_rng.pick(g5);
        if (r < 98)
            return m_rng.pick(g4);
        return m_rng.pick(g3);
    };
    int id = 100000;
    // The target counts all interactions, loaded ones included. A reverse row added on the last
    // pass can take the total one past it.
    const int target = 72000;
    while (m_interactions.size() < target) {
        Interaction in;
        in.code1 = pickCode();
        in.code2 = pickCode();
        // Rejects a pair where one code is a prefix of the other, such as "C10AA" with "C10AA101".
        // It also rejects a code paired with itself.
        if (in.code1.startsWith(in.code2) || in.code2.startsWith(in.code1))
            continue;
        const QString key = in.code1 + QLatin1Char('|') + in.code2;
        if (pairs.contains(key))
            continue;
        pairs.insert(key);
        const int m = m_rng.below(100);
        // The mode draw m gives "S" below 85, "L" from 85 to 94 and "M" otherwise.
        in.mode = m < 85 ? QStringLiteral("S") : (m < 95 ? QStringLiteral("L") : QStringLiteral("M"));
        const int l = m_rng.below(100);
        // Maps the draw onto levels 1–7 with thresholds 5, 15, 35, 65, 85 and 95. For example, l =
        // 40 falls in 35–64 and gives level 4.
        in.level = l < 5 ? 1 : l < 15 ? 2 : l < 35 ? 3 : l < 65 ? 4 : l < 85 ? 5 : l < 95 ? 6 : 7;
        in.text = m_rng.between(1, 20);
        in.literature = m_rng.between(1, 10);
        in.id = ++id;
        m_interactions << in;
        // The reverse row copies mode, level, text and literature. Its key goes into pairs so that
        // a later draw cannot add the same direction again.
        if (m_rng.chance(60)) {
            Interaction back = in;
            std::swap(back.code1, back.code2);
            back.id = ++id;
            pairs.insert(back.code1 + QLatin1Char('|') + back.code2);
            m_interactions << back;
        }
    }
}

// ------------------------------------------------------------------ packs --

void Generator::addPack(Pack pack)
{
    // The serial is the pack's position plus one, so qmtId follows insertion order. Serial 7 gives
    // "5" followed by the 12-digit "000000000007".
    const int serial = int(m_packs.size()) + 1;
    pack.qmtId = QStringLiteral("5%1").arg(serial, 12, 10, QLatin1Char('0'));
    QString ttt;
    do {
        // "2" plus a zero-padded eight-digit random number, redrawn until m_usedTtt does not hold
        // it, so no two packs share a TTT.
        ttt = QStringLiteral("2%1").arg(m_rng.below(100000000), 8, 10, QLatin1Char('0'));
    } while (m_usedTtt.contains(ttt));
    m_usedTtt.insert(ttt);
    pack.ttt = ttt;
    m_packs << pack;
}

void Generator::makePacks()
{
    // Shared by every brandFor call in this run, so each brand string, before combinations add "
    // Plusz", is used only once.
    QSet<QString> brands;
    auto brandFor = [&](const QString &base) {
        QString stem = base;
        // Keeps letters only, then takes 3–5 of them, lower-cases them and capitalises the result.
        // "Ramipril" with a draw of 4 gives the stem "Rami", and then a brand such as "Ramiex".
        stem.remove(QRegularExpression(QStringLiteral("[^\\p{L}]")));
        stem = capitalised(stem.left(m_rng.between(3, 5)).toLower());
        QString brand;
        int tries = 0;
        do {
            brand = stem + m_rng.pick(kBrandEndings);
            // After six collisions a syllable goes between the stem and the ending. After 40, the
            // attempt count is appended; it grows on every pass, which ends the loop.
            if (++tries > 6)
                brand = stem + m_rng.pick(kSyllables) + m_rng.pick(kBrandEndings);
            if (tries > 40)
                brand += QString::number(tries);
        } while (brands.contains(brand));
        brands.insert(brand);
        return brand;
    };

    int product = 0;
    // Shared between the loops and makeProduct. It is set for the first pack made for each
    // ingredient, or for each combination's first brand, and cleared after that pack, so the
    // cancellation step can spare it.
    bool firstOfIngredient = true;
    auto makeProduct = [&](const Ingredient *in, const Combo *combo, const QString &brand,
                           const QString &maker, const QString &formName, const QString &strength,
                           const QString &packAtc) {
        ++product;
        // One draw per product (brand, form and strength), so every pack size of a product shares
        // the same ALK id. Eight percent of products get none.
        const QString alk = m_rng.chance(8) ? QString() : QString::number(100000 + product);
        QStringList sizes = packSizes(formName);
        // The large build makes one size per product. Otherwise it makes one or two, capped by the
        // number of sizes the form offers.
        const int nSizes = m_options.large ? 1 : qMin(int(sizes.size()), m_rng.between(1, 2));
        for (int s = 0; s < nSizes; ++s) {
            Pack p;
            p.brand = brand;
            p.maker = maker;
            p.strength = strength;
            p.form = formName;
            p.name = brand + QLatin1Char(' ') + strength + QLatin1Char(' ') + formName;
            // takeAt removes the chosen size, so two packs of one product never get the same size.
            p.kisz = sizes.takeAt(m_rng.below(int(sizes.size())));
            p.alkId = alk;
            p.admFi = administration(formName);
            p.admInt = interactionRoute(p.admFi);
            if (combo) {
                p.atc = combo->atc;
                p.qmthatkod = combo->code;
                p.codeLines = combo->components;
                QStringList names;
                // Looks up each component's name by a linear scan of m_ingredients. A component
                // with no matching ingredient adds no name.
                for (const QString &c : combo->components)
                    for (const Ingredient &i : std::as_const(m_ingredients))
                        if (i.code == c) {
                            names << i.name;
                            break;
                        }
                p.hatonev = names.join(QStringLiteral(", "));
                p.rend = QStringLiteral("V");
                p.terh = QStringLiteral("3B");
                p.szopt = QStringLiteral("3");
                p.gepek = QStringLiteral("1");
                p.excipient = QStringLiteral("LACT");
                // This one combination code gets control "#II" and gepek "3" instead of the fixed
                // combination values set above.
                if (combo->code == QLatin1String("Y0000005")) {
                    p.control = QStringLiteral("#II");
                    p.gepek = QStringLiteral("3");
                }
            } else {
                // A form's own pack ATC, when given, overrides the ingredient ATC for this pack.
                p.atc = packAtc.isEmpty() ? in->atc : packAtc;
                p.qmthatkod = in->code;
                p.codeLines = {in->code};
                p.hatonev = in->name;
                p.rend = in->rend;
                p.terh = in->terh;
                p.szopt = in->szopt;
                p.gepek = in->gepek;
                p.wada = in->wada;
                p.excipient = in->excipient;
                p.control = in->control;
                // Large packs of non-prescription ingredients need a prescription.
                if (p.rend == QLatin1String("VN") && (p.kisz == QLatin1String("90x") || p.kisz == QLatin1String("60x")))
                    p.rend = QStringLiteral("V");
                // Only non-combination parenteral packs with rend "V" are eligible, and 40% of
                // them become "I".
                if (p.admFi == QLatin1String("P") && p.rend == QLatin1String("V") && m_rng.chance(40))
                    p.rend = QStringLiteral("I");
            }
            // The first seven ATC characters plus the administration code. "M01AE01" taken orally
            // gives "M01AE01-O", the shape the INTER_OGYI rows use.
            p.ogyi = p.atc.left(7) + QLatin1Char('-') + p.admFi;
            p.firstOfIngredient = firstOfIngredient;
            firstOfIngredient = false;
            addPack(p);
        }
    };

    // Ingredients without forms produce no packs.
    for (const Ingredient &in : std::as_const(m_ingredients)) {
        if (in.forms.isEmpty())
            continue;
        // The large build makes two or three brands per ingredient; the sample build makes one to
        // three.
        const int nBrands = m_options.large ? m_rng.between(2, 3) : m_rng.between(1, 3);
        firstOfIngredient = true;
        for (int b = 0; b < nBrands; ++b) {
            // The first brand is built from the ingredient name. Later brands add a syllable in
            // front so their stems differ.
            const QString brand = brandFor(b == 0 ? in.name : m_rng.pick(kSyllables) + in.name);
            const QString maker = m_rng.pick(kMakers);
            // The first brand (b == 0) always carries every form. Only later brands of ingredients
            // with more than one form skip a form, with 40% chance.
            for (const Form &form : in.forms) {
                // Generics do not always come in every form.
                if (b > 0 && in.forms.size() > 1 && m_rng.chance(40))
                    continue;
                for (const QString &strength : form.strengths)
                    makeProduct(&in, nullptr, brand, maker, form.name, strength, form.packAtc);
            }
        }
    }
    for (const Combo &c : std::as_const(m_combos)) {
        // Each combination gets exactly two brands. Only the first brand's first pack is marked
        // firstOfIngredient.
        for (int b = 0; b < 2; ++b) {
            firstOfIngredient = b == 0;
            QString base = c.atc;
            // The brand base is the name of the first component's ingredient, and the combination
            // ATC if no ingredient matches.
            for (const Ingredient &in : std::as_const(m_ingredients))
                if (in.code == c.components.value(0))
                    base = in.name;
            // " Plusz" is appended after brandFor, so the uniqueness set holds the brand without
            // the suffix.
            const QString brand = brandFor(b == 0 ? base : m_rng.pick(kSyllables) + base)
                                  + QStringLiteral(" Plusz");
            const QString maker = m_rng.pick(kMakers);
            for (const QString &strength : c.strengths)
                makeProduct(nullptr, &c, brand, maker, c.form, strength, {});
        }
    }

    // States that only some packs have.
    for (int i = 0; i < m_packs.size(); ++i) {
        // Indexed access gives a mutable reference into m_packs for updating the state flags in
        // place.
        Pack &p = m_packs[i];
        // The first pack of every ingredient stays registered, so that each
        // ingredient can be found among the marketed packs.
        p.cancelled = !p.firstOfIngredient && m_rng.chance(5);
        // Packs with rend "VN" are never subsidised. Of the others, about 8% are left
        // unsubsidised.
        p.subsidised = p.rend != QLatin1String("VN") && !m_rng.chance(8);
        // Substitutes: the same ingredients, strength and route.
        p.equivalenceKey = p.codeLines.join(QLatin1Char('+')) + QLatin1Char('|') + p.strength
                           + QLatin1Char('|') + p.admFi;
    }
    // A pack whose ingredient code carries a second part after a comma, and a
    // combination component written the same way.
    for (Pack &p : m_packs)
        if (p.qmthatkod == ingredientCode(QStringLiteral("C10AA01"))) {
            // Only the first pack whose code equals "C10AA001" gets ",01". expand() drops the part
            // after the comma, so that pack still matches its interactions and herbs.
            p.qmthatkod += QStringLiteral(",01");
            break;
        }
}

void Generator::assignSubsidyPoints()
{
    for (int pointIndex = 0; pointIndex < m_points.size(); ++pointIndex) {
        const Point &point = m_points.at(pointIndex);
        // The point's rendId decides whether its lines go to EU100 with "100" or to EU90 with
        // "90".
        const bool eu100 = point.rendId == QLatin1String("EU100");
        QString number = point.kod, suffix;
        // Splits the point code at the first '/' or '\'. "123/A" gives number "123" and suffix
        // "A". A separator at index 0 or none at all leaves the whole code as the number and the
        // suffix empty.
        const qsizetype slash = point.kod.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
        if (slash > 0) {
            number = point.kod.left(slash);
            suffix = point.kod.mid(slash + 1);
        }
        QStringList lines;
        // Builds one line per eligibility: specialty, percentage, number, suffix, place,
        // entitlement and months. The three-argument arg call fills %2, %3 and %4 at once. Months
        // of zero or less leave the last field empty.
        for (const Eligibility &e : point.eligibility)
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(e.specialtyCode)
                         .arg(eu100 ? QStringLiteral("100") : QStringLiteral("90"), number, suffix)
                         .arg(e.place)
                         .arg(e.entitlement)
                         .arg(e.months > 0 ? QString::number(e.months) : QString());
        for (Pack &p : m_packs) {
            // Packs with rend "VN" and unsubsidised packs never receive points.
            if (p.rend == QLatin1String("VN") || !p.subsidised)
                continue;
            bool hit = false;
            // A pack qualifies when its ATC starts with any of the point's prefixes. A pack
            // meeting several points collects the lines of every one of them.
            for (const QString &prefix : point.atcPrefixes)
                hit = hit || p.atc.startsWith(prefix);
            if (!hit)
                continue;
            (eu100 ? p.eu100Lines : p.eu90Lines) += lines;
            // Stores the point's index in m_points, so the index order must stay as loaded.
            p.points << pointIndex;
        }
    }
}

// ----------------------------------------------------------- dictionaries --

void Generator::writeDictionaries()
{
    // Levels 1–7 match the values makeSyntheticInteractions draws. 98 and 99 are extra entries,
    // and writePacks also uses 99 as its starting value.
    Inserter level(m_db, QStringLiteral("INT_LEVEL"), {QStringLiteral("LEVEL_ID"), QStringLiteral("LEVEL_TXT")});
    const QList<QPair<int, QString>> levels = {
        {1, QStringLiteral("Együttes alkalmazásuk ellenjavallt")},
        {2, QStringLiteral("Együttes alkalmazásuk kerülendő")},
        {3, QStringLiteral("Súlyos kölcsönhatás, fokozott óvatosság szükséges")},
        {4, QStringLiteral("Közepesen súlyos kölcsönhatás")},
        {5, QStringLiteral("Enyhe kölcsönhatás")},
        {6, QStringLiteral("Csekély jelentőségű kölcsönhatás")},
        {7, QStringLiteral("Elméleti kölcsönhatás")},
        {98, QStringLiteral("Párhuzamos (azonos irányú) hatás")},
        {99, QStringLiteral("Nincs ismert kölcsönhatás")},
    };
    for (const auto &[id, text] : levels)
        level.row({id, text});
    count(QStringLiteral("INT_LEVEL"), level.count());

    // The codes include "2", "3B" and "4", which other steps assign or test. The text rows
    // themselves are fixed.
    Inserter terh(m_db, QStringLiteral("DICT_TERH_FIGY"), {QStringLiteral("TERH_FIGY_KOD"), QStringLiteral("FIGYELMEZTETES")});
    const QList<QPair<QString, QString>> terhCodes = {
        {QStringLiteral("1A"), QStringLiteral("Kontrollált humán vizsgálatok alapján magzati kockázat nem igazolható.")},
        {QStringLiteral("1B"), QStringLiteral("Állatkísérletekben nem volt magzati kockázat, humán adat kevés; terhességben alkalmazható.")},
        {QStringLiteral("2"), QStringLiteral("Terhességben csak a várható előny és a kockázat gondos mérlegelése után alkalmazható.")},
        {QStringLiteral("3A"), QStringLiteral("Terhességben ellenjavallt.")},
        {QStringLiteral("3B"), QStringLiteral("A második és harmadik trimeszterben ellenjavallt.")},
        {QStringLiteral("3C"), QStringLiteral("Az első trimeszterben kerülendő, később óvatosan alkalmazható.")},
        {QStringLiteral("4"), QStringLiteral("Teratogén: terhességben ellenjavallt, fogamzóképes nőknek hatékony fogamzásgátlás mellett adható.")},
        {QStringLiteral("5"), QStringLiteral("A harmadik trimeszterben ellenjavallt (ductus arteriosus korai záródása).")},
        {QStringLiteral("6"), QStringLiteral("A harmadik trimeszterben ellenjavallt, előtte csak szükség esetén.")},
        {QStringLiteral("7"), QStringLiteral("Szülés előtt kerülendő.")},
        {QStringLiteral("8"), QStringLiteral("Terhességben alkalmazható.")},
        {QStringLiteral("9"), QStringLiteral("Nőknél nem javallt.")},
        {QStringLiteral("10"), QStringLiteral("Nincs elegendő adat; alkalmazása nem javasolt.")},
    };
    for (const auto &[code, text] : terhCodes)
        terh.row({code, text});
    count(QStringLiteral("DICT_TERH_FIGY"), terh.count());

    Inserter szopt(m_db, QStringLiteral("DICT_SZOPT_FIGY"), {QStringLiteral("SZOPT_FIGY_KOD"), QStringLiteral("FIGYELMEZTETES")});
    szopt.row({QStringLiteral("1"), QStringLiteral("Szoptatás alatt alkalmazható.")});
    szopt.row({QStringLiteral("2"), QStringLiteral("Szoptatás alatt óvatosan, a csecsemő megfigyelése mellett alkalmazható.")});
    szopt.row({QStringLiteral("3"), QStringLiteral("Szoptatás alatt csak egyedi mérlegelés után alkalmazható.")});
    szopt.row({QStringLiteral("4"), QStringLiteral("Szoptatás alatt ellenjavallt, a szoptatást fel kell függeszteni.")});
    count(QStringLiteral("DICT_SZOPT_FIGY"), szopt.count());

    Inserter gepek(m_db, QStringLiteral("DICT_GEPEK_FIGY"), {QStringLiteral("GEPEK_FIGY_KOD"), QStringLiteral("FIGYELMEZTETES_ROVID")});
    gepek.row({QStringLiteral("0"), QStringLiteral("Nem befolyásolja a gépjárművezetéshez szükséges képességeket.")});
    gepek.row({QStringLiteral("1"), QStringLiteral("Elhanyagolható mértékben befolyásolja a gépjárművezetést.")});
    gepek.row({QStringLiteral("2"), QStringLiteral("Kismértékben befolyásolja; egyénileg kell megítélni.")});
    gepek.row({QStringLiteral("3"), QStringLiteral("Jelentősen befolyásolja; a kezelés elején gépjárművet vezetni tilos.")});
    gepek.row({QStringLiteral("4"), QStringLiteral("Gépjárművet vezetni és baleseti veszéllyel járó munkát végezni tilos.")});
    count(QStringLiteral("DICT_GEPEK_FIGY"), gepek.count());

    // ID is 0 on section rows, whose TIP has no dot, and 1 on the rows listed beneath each
    // section.
    Inserter wada(m_db, QStringLiteral("DICT_WADA"), {QStringLiteral("ID"), QStringLiteral("TIP"), QStringLiteral("DESC")});
    const QList<std::tuple<int, QString, QString>> wadaRows = {
        {0, QStringLiteral("S1"), QStringLiteral("S1. Anabolikus szerek\nVersenyen és versenyen kívül is tiltott.")},
        {1, QStringLiteral("S1.1"), QStringLiteral("Anabolikus androgén szteroidok")},
        {0, QStringLiteral("S3"), QStringLiteral("S3. Béta-2-agonisták\nInhalációban meghatározott adagig megengedett.")},
        {1, QStringLiteral("S3.1"), QStringLiteral("Szalbutamol: 24 óra alatt legfeljebb 1600 µg inhalációban")},
        {0, QStringLiteral("S5"), QStringLiteral("S5. Diuretikumok és maszkírozó szerek\nVersenyen és versenyen kívül is tiltott.")},
        {1, QStringLiteral("S5.1"), QStringLiteral("Diuretikumok")},
        {1, QStringLiteral("S5.2"), QStringLiteral("Aldoszteron-antagonisták")},
        {0, QStringLiteral("S6"), QStringLiteral("S6. Stimulánsok\nCsak versenyen tiltott.")},
        {1, QStringLiteral("S6.2"), QStringLiteral("Pszeudoefedrin: a vizeletben 150 µg/ml felett tiltott")},
        {0, QStringLiteral("S9"), QStringLiteral("S9. Glükokortikoidok\nVersenyen szisztémásan tiltott.")},
        {1, QStringLiteral("S9.1"), QStringLiteral("Szájon át, végbélben, injekcióban tiltott")},
        {1, QStringLiteral("S9.2"), QStringLiteral("Inhalációban megengedett")},
        {0, QStringLiteral("P1"), QStringLiteral("P1. Béta-blokkolók\nEgyes sportágakban tiltott.")},
        {1, QStringLiteral("P1.1"), QStringLiteral("Íjászat, lövészet, golf, biliárd és más precíziós sportágak")},
    };
    for (const auto &[id, tip, desc] : wadaRows)
        wada.row({id, tip, desc});
    count(QStringLiteral("DICT_WADA"), wada.count());

    Inserter herbs(m_db, QStringLiteral("HERBS"),
                   {QStringLiteral("ID"), QStringLiteral("NÉV"), QStringLiteral("HERB_ATC"), QStringLiteral("HATAS"),
                    QStringLiteral("SZINT"), QStringLiteral("VESZELY"), QStringLiteral("JELENTŐSÉG"),
                    QStringLiteral("GY_HATAS"), QStringLiteral("GY_SZINT"), QStringLiteral("HERB_NAME_HUN"),
                    QStringLiteral("GY_HATOKOD_LISTA"), QStringLiteral("HATAS2"), QStringLiteral("HATOANYAG"),
                    QStringLiteral("HATAS_LEIRAS")});
    // Columns 0 and 6 are stored as integers and column 2 is trimmed. writePacks reads the same
    // file again for its herb matching.
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("herbs.tsv")), 14))
        herbs.row({f.at(0).toInt(), f.at(1), f.at(2).trimmed(), f.at(3), f.at(4), f.at(5), f.at(6).toInt(),
                   f.at(7), f.at(8), f.at(9), f.at(10), f.at(11), f.at(12), f.at(13)});
    count(QStringLiteral("HERBS"), herbs.count());
}

void Generator::writeIngredientCodes()
{
    // Counts non-cancelled packs per code at every prefix level. The per-pack set makes a pack
    // count once per code, even when two combination components share a prefix such as "C".
    QHash<QString, int> productCount;
    for (const Pack &p : std::as_const(m_packs)) {
        if (p.cancelled)
            continue;
        QSet<QString> codes;
        for (const QString &line : p.codeLines)
            for (const QString &c : expand(line))
                codes.insert(c);
        for (const QString &c : std::as_const(codes))
            ++productCount[c];
    }
    Inserter ins(m_db, QStringLiteral("DICT_QMTHATOKOD"),
                 {QStringLiteral("QMTHAT_ID"), QStringLiteral("QMTHATNEV"), QStringLiteral("PRODUCT_COUNT")});
    // Group rows are written in sorted code order, followed by every ingredient, synthetic ones
    // included, each with its count, or 0 when no pack carries the code.
    QStringList groups = m_groupNames.keys();
    std::sort(groups.begin(), groups.end());
    for (const QString &g : std::as_const(groups))
        ins.row({g, m_groupNames.value(g), productCount.value(g)});
    for (const Ingredient &in : std::as_const(m_ingredients))
        ins.row({in.code, in.name, productCount.value(in.code)});
    count(QStringLiteral("DICT_QMTHATOKOD"), ins.count());

    Inserter komb(m_db, QStringLiteral("GY_KOMBINACIO"), {QStringLiteral("QMTKOMB_ID"), QStringLiteral("QMTHAT_FI")});
    for (const Combo &c : std::as_const(m_combos))
        for (int i = 0; i < c.components.size(); ++i) {
            QString component = c.components.at(i);
            // The maker's files sometimes carry a second part after a comma.
            if (c.code == QLatin1String("Y0000001") && i == 1)
                component += QStringLiteral(",2");
            komb.row({c.code, component});
        }
    count(QStringLiteral("GY_KOMBINACIO"), komb.count());
}

void Generator::writeInteractions()
{
    Inserter ins(m_db, QStringLiteral("INTERAKCIO"),
                 {QStringLiteral("qmthat_fi"), QStringLiteral("qmthatuj"), QStringLiteral("int_hatas"),
                  QStringLiteral("int_szint"), QStringLiteral("inttxt_fi"), QStringLiteral("intirod_fi"),
                  QStringLiteral("inter_id")});
    QHash<QString, int> idOf;
    for (const Interaction &in : std::as_const(m_interactions)) {
        // Text and literature ids are written as strings and level as the QVariant, which stays
        // null for loaded rows without a level.
        ins.row({in.code1, in.code2, in.mode, in.level, QString::number(in.text),
                 QString::number(in.literature), in.id});
        // Keyed by ordered pair, so a reverse row is a separate entry. If an ordered pair appeared
        // twice, the later id would win.
        idOf.insert(in.code1 + QLatin1Char('|') + in.code2, in.id);
    }
    count(QStringLiteral("INTERAKCIO"), ins.count());

    Inserter felsziv(m_db, QStringLiteral("INT_FELSZIV"),
                     {QStringLiteral("qmthat_fi"), QStringLiteral("intadm_fi"), QStringLiteral("intfelkor")});
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("felsziv.tsv")), 3))
        felsziv.row({f.at(0), f.at(1), f.at(2).toInt()});
    count(QStringLiteral("INT_FELSZIV"), felsziv.count());

    // OGYI group overrides: ibuprofen tablets make the NSAID–coumarin
    // interaction contraindicated; the simvastatin–clarithromycin override
    // equals the level already there; one row carries no level at all.
    Inserter ogyi(m_db, QStringLiteral("INTER_OGYI"),
                  {QStringLiteral("INTER_FI"), QStringLiteral("qmtogyi_fi"), QStringLiteral("INT_OSZINT")});
    // QHash::value returns 0 for an int when the pair is missing, so each row depends on the pair
    // existing in interactions.tsv.
    ogyi.row({idOf.value(QStringLiteral("M01A|B01AA")), QStringLiteral("M01AE01-O"), 1});
    ogyi.row({idOf.value(QStringLiteral("C10AA001|J01FA009")), QStringLiteral("C10AA01-O"), 1});
    ogyi.row({idOf.value(QStringLiteral("B01AA|M01A")), QStringLiteral("B01AA03-O"), QVariant()});
    ogyi.row({idOf.value(QStringLiteral("C09A|C03DA")), QStringLiteral("C09AA05-O"), 2});
    count(QStringLiteral("INTER_OGYI"), ogyi.count());

    Inserter par(m_db, QStringLiteral("INTER_PAR"),
                 {QStringLiteral("QMTHATKOD1"), QStringLiteral("QMTHATKOD2"), QStringLiteral("HATIRANY1"),
                  QStringLiteral("HATIRANY2"), QStringLiteral("HATAS1"), QStringLiteral("HATAS2")});
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("parallel.tsv")), 6))
        par.row({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5)});
    if (m_options.large) {
        const QStringList effects = {QStringLiteral("QT-megnyúlás"), QStringLiteral("vérzékenység"),
                                     QStringLiteral("vérnyomás"), QStringLiteral("szedáció")};
        // The large build adds 3000 random ingredient pairs, each written at the 8-, 5- and
        // 4-character levels, which makes 9000 more rows with one shared effect on both sides.
        for (int i = 0; i < 3000; ++i) {
            const QString a = m_rng.pick(m_ingredients).code, b = m_rng.pick(m_ingredients).code;
            const QString e = m_rng.pick(effects);
            for (int len : {8, 5, 4})
                par.row({a.left(len), b.left(len), QStringLiteral("F"), QStringLiteral("F"), e, e});
        }
    }
    count(QStringLiteral("INTER_PAR"), par.count());

    Inserter txt(m_db, QStringLiteral("INT_TUDTXT"),
                 {QStringLiteral("INTTXTID"), QStringLiteral("INTTXTHU"), QStringLiteral("INTTXT")});
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("inttexts.tsv")), 3))
        txt.row({f.at(0).toInt(), f.at(1), f.at(2)});
    count(QStringLiteral("INT_TUDTXT"), txt.count());

    Inserter irod(m_db, QStringLiteral("INT_IROD"), {QStringLiteral("IROD_ID"), QStringLiteral("IRODALOM")});
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("literature.tsv")), 2))
        irod.row({f.at(0).toInt(), f.at(1)});
    count(QStringLiteral("INT_IROD"), irod.count());
}

void Generator::writePacks()
{
    // Most severe interaction level per ingredient code, and herbs per code.
    QHash<QString, int> minLevel;
    // Lower numbers are more severe, so the minimum over every interaction touching a code is its
    // most severe level. Both sides of each row count.
    for (const Interaction &in : std::as_const(m_interactions)) {
        if (in.level.isNull())
            continue;
        const int l = in.level.toInt();
        for (const QString &c : {in.code1, in.code2}) {
            auto it = minLevel.find(c);
            if (it == minLevel.end() || l < *it)
                minLevel.insert(c, l);
        }
    }
    struct Herb
    {
        int id, severity;
        QStringList codes;
    };
    QList<Herb> herbs;
    // Columns 0, 6 and 10 give the herb id, severity and comma-separated list of ingredient codes.
    // Codes are trimmed when compared below.
    for (const QStringList &f : readTsv(dataFile(QStringLiteral("herbs.tsv")), 14))
        herbs << Herb{f.at(0).toInt(), f.at(6).toInt(), f.at(10).split(QLatin1Char(','), Qt::SkipEmptyParts)};

    // Equivalence groups: the same ingredients, strength, route and pack size.
    QHash<QString, int> members;
    // Counts non-cancelled packs per equivalence key. A key with a single member gets no group
    // number below.
    for (const Pack &p : std::as_const(m_packs))
        if (!p.cancelled)
            ++members[p.equivalenceKey];
    // Numbers groups from 1 in the order their first pack appears in m_packs.
    QHash<QString, int> groupId;

    // Pipe-separated shortage entries, handed out in turn through shortageIndex. Some have fewer
    // fields than others.
    const QStringList shortage = {
        QStringLiteral("2026.10.01|2027.01.31|Gyártási nehézség|Azonos hatóanyagú készítménnyel helyettesíthető"),
        QStringLiteral("2026.11.15|2027.02.28||Az orvos döntése alapján"),
        QStringLiteral("2026.09.01|2026.12.31|Szállítási nehézség|"),
        QStringLiteral("2026.12.01|ismeretlen"),
        QStringLiteral("2026.08.20|2027.03.31|Megnövekedett kereslet|Más hatáserősségű készítmény adható"),
    };
    // 58 columns, filled by position from the ins.row call below. Adding or moving a column means
    // changing that value list in the same place.
    const QStringList columns = {
        "QMT_ID", "TTT_OEP", "GY_NEV", "GY_KISZ", "HATONEV", "ATC_QMT", "EGYENCSOPID", "QMTHATKOD", "TT",
        "REND_FI", "STATUSZ", "KGY", "UB", "HM", "KK", "EU90", "EU100", "EU90_SZAKVIZSGA",
        "EU100_SZAKVIZSGA", "FOGYARB", "AR_ALT", "AR_EU90", "NTK", "INTERAKCIO_MAX", "INT_HERBS",
        "INT_HERBS_MAX", "TERH_MAX", "SZOPT_MAX", "WADA", "HIANYCIKK", "GEPEK_FIGY", "LACT", "SACH",
        "BENZ", "GLUT", "GLUK", "HATTART", "HATTARTDOB", "HATTARTME", "DOT", "OEP_EGYENCSOPID",
        "FORGALOMBAN", "OGYI_TKSZ", "FORGALMAZO_NEVE", "ADD_INTERAKCIO", "PRIZE_LEVEL", "TBTAM_FI",
        "SWITCH_OEP", "GY_TIP_FI", "ALK_ID", "FORMA", "SZIN", "PIC_TABLETTA", "PIC_BLISZTER",
        "PIC_DOBOZ", "ADM_FI", "ADM_INT", "QMTOGYI_FI"};
    Inserter ins(m_db, QStringLiteral("GY_GYOGYSZER"), columns);
    Inserter yqv(m_db, QStringLiteral("GY_GYOGYSZER_YQV"),
                 {QStringLiteral("QMT_ID"), QStringLiteral("FORMA"), QStringLiteral("SZIN"),
                  QStringLiteral("PIC_TABLETTA"), QStringLiteral("PIC_BLISZTER"), QStringLiteral("PIC_DOBOZ")});
    Inserter pupha(m_db, QStringLiteral("GY_PUPHA_GYOGYSZ"),
                   {QStringLiteral("TTT"), QStringLiteral("NEV"), QStringLiteral("KISZ"), QStringLiteral("ATC")});

    int shortageIndex = 0;
    for (int i = 0; i < m_packs.size(); ++i) {
        const Pack &p = m_packs.at(i);
        QSet<QString> codes;
        for (const QString &line : p.codeLines)
            for (const QString &c : expand(line))
                codes.insert(c);
        // 99 stands for "no interaction". Example: a pack expanding to C10AA001 and C10AA, with
        // levels 4 and 3 stored for them, gets 3. Only values up to 5 are written.
        int level = 99;
        for (const QString &c : std::as_const(codes))
            level = qMin(level, minLevel.value(c, 99));
        QStringList herbIds;
        int herbMax = 99;
        for (const Herb &h : std::as_const(herbs)) {
            bool hit = false;
            // A herb applies when any of its codes equals one of the pack's expanded codes.
            // herbMax keeps the most severe of the matches.
            for (const QString &hc : h.codes)
                hit = hit || codes.contains(hc.trimmed());
            if (hit) {
                herbIds << QString::number(h.id);
                herbMax = qMin(herbMax, h.severity);
            }
        }

        QString egyen;
        // Three percent of non-cancelled packs get "0". Other non-cancelled packs whose key has
        // more than one member get the group number. Cancelled packs and singletons stay empty.
        if (!p.cancelled && m_rng.chance(3)) {
            egyen = QStringLiteral("0");   // marked as having no substitute
        } else if (!p.cancelled && members.value(p.equivalenceKey) > 1) {
            auto it = groupId.find(p.equivalenceKey);
            if (it == groupId.end())
                it = groupId.insert(p.equivalenceKey, int(groupId.size()) + 1);
            egyen = QString::number(*it);
        }

        const bool notSubsidised = !p.subsidised;
        // A base price of 25 times a draw from 4 to 400, plus 3000 for parenteral packs. A draw of
        // 40 gives 1000, or 4000 for an injection.
        const int price = m_rng.between(4, 400) * 25 + (p.admFi == QLatin1String("P") ? 3000 : 0);
        // Support is one of the listed percentages for subsidised packs and 0 otherwise.
        const int support = notSubsidised ? 0 : m_rng.pick(QList<int>{25, 50, 55, 80, 100});
        const bool eu90 = !p.eu90Lines.isEmpty();
        const bool eu100 = !p.eu100Lines.isEmpty();
        const QString levelChars = QStringLiteral("12349");
        QString prize;
        // Five characters: a level from "1234", '0', an EU90 level from "12349" or '0', '0', and
        // an EU100 level or '0'. For example, level '2' with EU90 level '9' and no EU100 gives
        // "20900". Unsubsidised packs get "90000", and 6% of subsidised packs stay empty.
        if (!notSubsidised && !m_rng.chance(6)) {
            prize = QString(levelChars.at(m_rng.below(4))) + QLatin1Char('0')
                    + (eu90 ? QString(levelChars.at(m_rng.below(5))) : QStringLiteral("0"))
                    + QLatin1Char('0')
                    + (eu100 ? QString(levelChars.at(m_rng.below(5))) : QStringLiteral("0"));
        } else if (notSubsidised) {
            prize = QStringLiteral("90000");
        }
        // Integer arithmetic, truncated. A price of 1000 with support 55 gives 1000 × 45 / 100 =
        // 450.
        const QString copay = QString::number(price * (100 - support) / 100);
        const bool noPrice = m_rng.chance(3);

        QString hiany;
        // Shortages are rarer in the large build: 1% there against 4% in the sample.
        if (m_rng.chance(m_options.large ? 1 : 4))
            hiany = shortage.at(shortageIndex++ % shortage.size());

        const QRegularExpressionMatch amount =
            QRegularExpression(QStringLiteral("^([0-9]+(?:,[0-9]+)?)\\s*(\\S+)")).match(p.strength);
        QString hattartDob, hattartMe;
        // Only sizes of the form "<n>x" give a count. "1x100 ml" does not match, the empty capture
        // converts to 0, and no total is computed.
        const int packCount = QRegularExpression(QStringLiteral("^(\\d+)x$")).match(p.kisz).captured(1).toInt();
        if (amount.hasMatch()) {
            hattartMe = amount.captured(2);
            // Strengths containing '/' are skipped. Example: "1,25 mg" with "30x" gives 1.25 × 30
            // = 37.5, written as "37,5 mg".
            if (packCount > 0 && !p.strength.contains(QLatin1Char('/'))) {
                const double total = QString(amount.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * packCount;
                hattartDob = QString::number(total, 'g', 8).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(' ') + hattartMe;
            }
        }

        // Called once per excipient column in row order. It returns the word when the pack's
        // excipient equals it, for GLUT also with a 3% random chance, and for BENZ whenever the
        // form mentions "szuszpenzió".
        auto excip = [&](const char *word) {
            const QString w = QString::fromLatin1(word);
            if (p.excipient == w)
                return w;
            if (w == QLatin1String("GLUT") && m_rng.chance(3))
                return w;
            if (w == QLatin1String("BENZ") && p.form.contains(QStringLiteral("szuszpenzió")))
                return w;
            return QString();
        };

        QString forma, szin;
        // Capsules always get the shape "kapszula"; other tablets get a random shape. Each of
        // shape and colour is then blanked with 10% chance. Non-solid forms get "egyeb" for both.
        if (solidOral(p.form)) {
            forma = p.form.contains(QLatin1String("kapszula")) ? QStringLiteral("kapszula") : m_rng.pick(kShapes);
            szin = m_rng.pick(kColours);
            if (m_rng.chance(10))
                forma.clear();
            if (m_rng.chance(10))
                szin.clear();
        } else {
            forma = QStringLiteral("egyeb");
            szin = QStringLiteral("egyeb");
        }
        // Half the packs get picture addresses built from the folder name and qmtId. Tablet and
        // blister pictures exist only for solid oral forms, and the box picture for any form.
        const bool pictures = m_rng.chance(50);
        const QString picBase = QStringLiteral("https://kepek.tavrex.invalid/%1/") ;
        const QString picT = pictures && solidOral(p.form) ? picBase.arg(QStringLiteral("tabletta")) + p.qmtId + QStringLiteral(".jpg?base=800&") : QString();
        const QString picB = pictures && solidOral(p.form) ? picBase.arg(QStringLiteral("bliszter")) + p.qmtId + QStringLiteral(".jpg") : QString();
        const QString picD = pictures ? picBase.arg(QStringLiteral("doboz")) + p.qmtId + QStringLiteral(".jpg") : QString();

        QString tipus;
        // Three percent get "FN". Otherwise, packs with terh "4" get "G" half the time.
        if (m_rng.chance(3))
            tipus = QStringLiteral("FN");
        else if (p.terh == QLatin1String("4") && m_rng.chance(50))
            tipus = QStringLiteral("G");

        QString rend = p.rend;
        if (i % 97 == 50)
            rend = QStringLiteral("K");   // a status the grid writes as text

        // Drawn before the row so that TERH_MAX can be left out, through nullable, for about 8% of
        // packs.
        const bool terhNull = m_rng.chance(8);
        // Values are positional against columns. The unit price is price / max(count, 1) plus ','
        // and a random digit, so 1000 for "28x" gives "35,d". The OGYI number is 10000 + (i ×
        // 7919) % 90000 with suffix 1 + i % 20: i = 3 gives 33757 and "04".
        ins.row({
            p.qmtId, p.ttt, p.name, p.kisz, p.hatonev, p.atc, egyen, p.qmthatkod,
            p.cancelled ? QStringLiteral("TT") : QString(),
            rend, p.control,
            !notSubsidised && m_rng.chance(70) ? QStringLiteral("KGY") : QString(),
            !notSubsidised && m_rng.chance(12) ? QStringLiteral("ÜB") : QString(),
            !notSubsidised && m_rng.chance(8) ? QStringLiteral("HM") : QString(),
            !notSubsidised && m_rng.chance(6) ? QStringLiteral("KK") : QString(),
            eu90 ? QStringLiteral("EÜ90") : QString(),
            eu100 ? QStringLiteral("EÜ100") : QString(),
            p.eu90Lines.join(QStringLiteral("\r\n")),
            p.eu100Lines.join(QStringLiteral("\r\n")),
            noPrice ? QStringLiteral("-") : QString::number(price),
            noPrice ? QStringLiteral("-") : copay,
            eu90 ? QString::number(price / 10) : QString(),
            QString::number(price / qMax(packCount, 1)) + QStringLiteral(",") + QString::number(m_rng.below(10)),
            level <= 5 ? QString::number(level) : QString(),
            herbIds.join(QLatin1Char('#')),
            herbIds.isEmpty() ? QString() : QString::number(herbMax),
            nullable(p.terh, terhNull),
            p.szopt, p.wada, hiany, p.gepek,
            excip("LACT"), excip("SACH"), excip("BENZ"), excip("GLUT"), excip("GLUK"),
            p.strength, hattartDob, hattartMe,
            packCount > 0 ? QString::number(packCount) : QString(),
            egyen.isEmpty() || egyen == QLatin1String("0") ? QString() : QStringLiteral("E") + egyen,
            m_rng.chance(4) ? QStringLiteral("A") : QString(),
            QStringLiteral("OGYI-T-%1/%2").arg(10000 + (i * 7919) % 90000).arg(1 + i % 20, 2, 10, QLatin1Char('0')),
            p.maker,
            QVariant(),
            prize,
            notSubsidised ? QStringLiteral("0NT") : QStringLiteral("N%1").arg(support),
            m_rng.chance(3) ? QStringLiteral("U") : QString(),
            tipus,
            p.alkId, forma, szin, picT, picB, picD,
            p.admFi, p.admInt, p.ogyi,
        });
        // Only packs with an ALK id qualify, so the two draws happen only for them. A changed row
        // gets a new random shape and colour and no blister picture.
        if (!p.alkId.isEmpty() && m_rng.chance(40)) {
            const bool changed = m_rng.chance(30);
            yqv.row({p.qmtId, changed ? m_rng.pick(kShapes) : forma, changed ? m_rng.pick(kColours) : szin,
                     picT, changed ? QString() : picB, picD});
        }
        // Only subsidised, non-cancelled packs are written to this table.
        if (p.subsidised && !p.cancelled)
            pupha.row({p.ttt, p.name, p.kisz, p.atc});
    }
    count(QStringLiteral("GY_GYOGYSZER"), ins.count());
    count(QStringLiteral("GY_GYOGYSZER_YQV"), yqv.count());
    count(QStringLiteral("GY_PUPHA_GYOGYSZ"), pupha.count());
}

void Generator::writeDrugSearchWords()
{
    Inserter ins(m_db, QStringLiteral("DICT_GYOGYSZERKERESO"),
                 {QStringLiteral("NEV"), QStringLiteral("TIPUS"), QStringLiteral("KERESO"), QStringLiteral("NAGYNEV")});
    QSet<QString> seen;
    // Skips empty names, and repeats of the same type and name. The fourth column is the
    // upper-cased name.
    auto add = [&](const QString &name, int type, const QString &key) {
        const QString k = QString::number(type) + QLatin1Char('|') + name;
        if (name.isEmpty() || seen.contains(k))
            return;
        seen.insert(k);
        ins.row({name, type, key, name.toUpper()});
    };
    for (const Pack &p : std::as_const(m_packs)) {
        // Type 1 entries are the full pack name, the brand with its strength, and the bare brand,
        // each searching for itself.
        add(p.name, 1, p.name);
        add(p.brand + QLatin1Char(' ') + p.strength, 1, p.brand + QLatin1Char(' ') + p.strength);
        add(p.brand, 1, p.brand);
    }
    for (const Ingredient &in : std::as_const(m_ingredients)) {
        // Type 2 entries for an ingredient: its name, which searches by ingredient code, and "ATC
        // -  name", which searches by ATC.
        add(in.name, 2, in.code);
        add(in.atc + QStringLiteral(" -  ") + in.name, 2, in.atc);
    }
    // Type 4 entries are aid group names, keyed by their ISO value; type 3 entries are aid names,
    // keyed by themselves.
    for (const auto &[iso, name] : std::as_const(m_aidGroups))
        add(name, 4, iso);
    for (const QString &name : std::as_const(m_aidNames))
        add(name, 3, name);
    count(QStringLiteral("DICT_GYOGYSZERKERESO"), ins.count());
}

void Generator::writeInfo()
{
    Inserter ins(m_db, QStringLiteral("DB_INFO"), {QStringLiteral("NAME"), QStringLiteral("VALUE")});
    // Records the version string passed in through the options.
    ins.row({QStringLiteral("VERSION"), m_options.version});
    // Marks whether the database is the large benchmark build or the sample build.
    ins.row({QStringLiteral("KIND"), m_options.large ? QStringLiteral("benchmark") : QStringLiteral("sample")});
    ins.row({QStringLiteral("NOTICE"),
             QStringLiteral("Mintaadatbázis kitalált készítmény-, cég- és személynevekkel: klinikai döntéshez nem "
                            "használható. Sample data with invented product, company and person names: not for "
                            "clinical use.")});
    // Stores the seed that drove m_rng alongside the data.
    ins.row({QStringLiteral("SEED"), QString::number(m_options.seed)});
    count(QStringLiteral("DB_INFO"), ins.count());
}

} // namespace tavrex::sampledb
