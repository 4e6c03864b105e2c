/*
 * Turns the program's parameters into a RunOptions value, writes the editor-mode switches into the
 * user settings, builds the parameter list handed on to an installed copy, and holds the single
 * RunState of the run. parseRunOptions and forwardedParamList both work on the raw list.
 * applySettingSwitches reads only what parseRunOptions produced, so it runs after it.
 */
#include "core/runoptions.h"

#include "core/settings.h"

namespace tavrex {

Switch splitSwitch(const QString &parameter)
{
    // Only the first '=' splits, so "TTT=a=b" gives name "TTT" and value "a=b". Without '=' the
    // value is a null QString, so "SPLASHSCREEN" alone turns the splash off.
    const qsizetype eq = parameter.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {parameter.trimmed().toUpper(), QString()};
    return {parameter.left(eq).trimmed().toUpper(), parameter.mid(eq + 1)};
}

RunOptions parseRunOptions(const QStringList &parameters)
{
    RunOptions o;
    o.parameters = parameters;
    for (const QString &parameter : parameters) {
        const Switch s = splitSwitch(parameter);
        // The value is not trimmed, so "WADA= 1" compares " 1" with "1" and is off.
        const bool on = s.value == QLatin1String("1");
        // The three editor switches are set by their name alone, whatever the value, and no later
        // parameter can clear them. All other names take the last occurrence.
        if (s.name == QLatin1String("PICTUREVALIDATION"))
            o.pictureValidation = true;
        else if (s.name == QLatin1String("EDITTERHESSEG"))
            o.editTerhesseg = true;
        else if (s.name == QLatin1String("EDITMORPH"))
            o.editMorph = true;
        else if (s.name == QLatin1String("TESTINTERACTION"))
            o.testInteraction = on;
        else if (s.name == QLatin1String("SPLASHSCREEN"))
            o.splashScreen = on;
        else if (s.name == QLatin1String("STARTINTRAY"))
            o.startInTray = on;
        else if (s.name == QLatin1String("FIRSTSTART"))
            o.firstStart = on;
        else if (s.name == QLatin1String("INSTALLDIR"))
            o.installFolder = s.value;
        else if (s.name == QLatin1String("PREFETCH"))
            o.prefetchTables = on;
        else if (s.name == QLatin1String("DEPLOY"))
            o.deployMode = on;
        else if (s.name == QLatin1String("WADA"))
            o.wadaColumn = on;
        else if (s.name == QLatin1String("MSD"))
            o.msdMode = on;
        else if (s.name == QLatin1String("TTT"))
            o.ttt = s.value;
        else if (s.name == QLatin1String("EGESZSEGNAPLO"))
            o.egeszsegnaplo = s.value;
    }
    return o;
}

void applySettingSwitches(const RunOptions &options)
{
    if (options.pictureValidation)
        writeUserString(QStringLiteral("pictureValidation"), QStringLiteral("1"));
    if (options.editTerhesseg)
        writeUserString(QStringLiteral("editTerhesseg"), QStringLiteral("1"));
    if (options.editMorph)
        writeUserString(QStringLiteral("editMorph"), QStringLiteral("1"));
}

QStringList forwardedParamList(const QStringList &parameters)
{
    QStringList out;
    for (const QString &parameter : parameters) {
        // The prefix test uses the trimmed, upper-cased text, so " installdir=x" and "DeployX" are
        // dropped, while kept parameters are appended unchanged.
        const QString key = parameter.trimmed().toUpper();
        if (key.startsWith(QLatin1String("INSTALL")) || key.startsWith(QLatin1String("DEPLOY")))
            continue;
        out.append(parameter);
    }
    return out;
}

// A non-empty result starts with a blank: {"A", "B=1"} gives " A B=1". An empty list gives an
// empty text.
QString forwardedParams(const QStringList &parameters)
{
    QString out;
    for (const QString &parameter : forwardedParamList(parameters))
        out += QLatin1Char(' ') + parameter;
    return out;
}

RunState &runState()
{
    static RunState state;
    return state;
}

} // namespace tavrex
