/*
 * Tests command-line switch handling. splitSwitch cuts "NAME=value" at the first '=' into a
 * trimmed, upper-cased name and a value that keeps its spaces. parseRunOptions turns a list of
 * such switches into a RunOptions value. applySettingSwitches writes user settings for the editor
 * switches it is given. forwardedParamList and forwardedParams pass on a parameter list with the
 * install and deploy switches left out. Only the settings test needs the fixture, which points the
 * program folder at a temporary directory for one test and clears it afterwards.
 */
#include "core/appdirs.h"
#include "core/runoptions.h"
#include "core/settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {
class RunOptionsTest : public ::testing::Test
{
protected:
    // Settings are kept beside the program: give the test its own folder.
    void SetUp() override { setProgramDir(m_dir.path()); }
    // Passes an empty folder back to setProgramDir once the test ends, so the temporary directory,
    // removed together with m_dir, does not stay set.
    void TearDown() override { setProgramDir(QString()); }
    QTemporaryDir m_dir;
};
} // namespace

TEST(RunOptions, SplitSwitchAtTheFirstEquals)
{
    // Only the first '=' splits, so "D:\Apps=X" stays whole as the value.
    EXPECT_EQ(splitSwitch("INSTALLDIR=D:\\Apps=X").name, "INSTALLDIR");
    EXPECT_EQ(splitSwitch("INSTALLDIR=D:\\Apps=X").value, "D:\\Apps=X");
    // The name is trimmed and upper-cased, while the value keeps its trailing space: "
    // splashScreen =0 " gives "SPLASHSCREEN" and "0 ".
    EXPECT_EQ(splitSwitch(" splashScreen =0 ").name, "SPLASHSCREEN");
    EXPECT_EQ(splitSwitch(" splashScreen =0 ").value, "0 ");
    // A switch without '=' gives an empty value.
    EXPECT_EQ(splitSwitch("deploy").name, "DEPLOY");
    EXPECT_TRUE(splitSwitch("deploy").value.isEmpty());
}

// Both flags start true. Naming the switch with any value other than exactly "1" turns it off, and
// that includes an empty value, no '=' at all and "1 " with a trailing space. Names match in any
// case, and the last repetition decides.
TEST(RunOptions, FlagsAreOnExactlyForOne)
{
    struct Case {
        QStringList params;
        bool splash;
        bool wada;
    } cases[] = {
        {{}, true, true},
        {{"splashscreen=0"}, false, true},
        {{"SPLASHSCREEN="}, false, true},
        {{"SPLASHSCREEN"}, false, true},
        {{"SPLASHSCREEN=1"}, true, true},
        {{"SPLASHSCREEN=1 "}, false, true}, // the value is not trimmed
        {{"WADA=0"}, true, false},
        {{"WADA=1"}, true, true},
        {{"WADA=0", "wada=1"}, true, true}, // a later repetition wins
        {{"SPLASHSCREEN=1", "SPLASHSCREEN=yes"}, false, true},
    };
    for (const Case &c : cases) {
        const RunOptions o = parseRunOptions(c.params);
        EXPECT_EQ(o.splashScreen, c.splash) << c.params.join(' ').toStdString();
        EXPECT_EQ(o.wadaColumn, c.wada) << c.params.join(' ').toStdString();
    }
}

TEST(RunOptions, EveryFlagSwitch)
{
    // Unknown switches and bare words leave every field at its default.
    const RunOptions defaults = parseRunOptions({"UNKNOWN=1", "other"});
    EXPECT_FALSE(defaults.deployMode || defaults.testInteraction || defaults.startInTray || defaults.firstStart
                 || defaults.prefetchTables || defaults.msdMode);
    // The optional text switches stay unset unless named.
    EXPECT_FALSE(defaults.ttt.has_value());
    EXPECT_FALSE(defaults.egeszsegnaplo.has_value());

    // Each flag turns on only for exactly "1". TTT and EGESZSEGNAPLO keep their raw text, "0"
    // included.
    const RunOptions o = parseRunOptions({"DEPLOY=1", "testinteraction=1", "STARTINTRAY=1", "FIRSTSTART=1",
                                          "PREFETCH=1", "MSD=1", "INSTALLDIR=D:\\Apps=X", "TTT=210000",
                                          "EGESZSEGNAPLO=0"});
    EXPECT_TRUE(o.deployMode && o.testInteraction && o.startInTray && o.firstStart && o.prefetchTables
                && o.msdMode);
    EXPECT_EQ(o.installFolder, "D:\\Apps=X");
    EXPECT_EQ(o.ttt.value_or(""), "210000");
    EXPECT_EQ(o.egeszsegnaplo.value_or(""), "0");
    // parameters keeps all nine raw switches, not only the ones it recognises.
    EXPECT_EQ(o.parameters.size(), 9);

    // "true" is not "1", so DEPLOY stays off.
    const RunOptions off = parseRunOptions({"DEPLOY=true", "MSD=0"});
    EXPECT_FALSE(off.deployMode);
    EXPECT_FALSE(off.msdMode);
}

// PICTUREVALIDATION=0 and a bare editmorph both write "1", so these switches set their setting to
// "1" whatever their value. editTerhesseg, which is not named, keeps its "0".
TEST_F(RunOptionsTest, EditorSwitchesWriteTheirSettingWhateverTheValue)
{
    writeUserString("pictureValidation", "0");
    writeUserString("editTerhesseg", "0");
    writeUserString("editMorph", "0");
    applySettingSwitches(parseRunOptions({"PICTUREVALIDATION=0", "editmorph"}));
    EXPECT_EQ(readUserString("pictureValidation", ""), "1");
    EXPECT_EQ(readUserString("editMorph", ""), "1");
    EXPECT_EQ(readUserString("editTerhesseg", ""), "0");
}

TEST(RunOptions, ForwardedParamsLeaveOutInstallAndDeploy)
{
    // " deploy=1" is dropped despite its leading space, because the name is trimmed before
    // matching. The bare "installer" is dropped as well, and the other switches keep their order.
    const QStringList params{"INSTALLDIR=/opt/x", "TTT=1", " deploy=1", "installer", "SPLASHSCREEN=0", "MSD=1"};
    EXPECT_EQ(forwardedParamList(params), (QStringList{"TTT=1", "SPLASHSCREEN=0", "MSD=1"}));
    // Each kept parameter is written with one space before it, so an empty list gives an empty
    // string.
    EXPECT_EQ(forwardedParams(params), " TTT=1 SPLASHSCREEN=0 MSD=1");
    EXPECT_EQ(forwardedParams({}), "");
}
