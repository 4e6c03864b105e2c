// Excerpts of the family-doctor articles and the link values of the
// knowledge pages.
#include "diagnoses/articletext.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::knowledge;

namespace {

QString words(int n, const QString &word = "szó")
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << word;
    return out.join(' ');
}

TEST(ArticleExcerpt, WithoutHighlightTheFirstSentenceWithoutDots)
{
    // Up to the character after the first full stop, trimmed.
    EXPECT_EQ(articleExcerpt("  Első mondat. Második mondat."), "Első mondat.");
    EXPECT_EQ(articleExcerpt("Első mondat.Második mondat."), "Első mondat.M");
    EXPECT_EQ(articleExcerpt("Nincs pont benne"), "Nincs pont benne");
}

TEST(ArticleExcerpt, TheSentenceAroundTheFirstHighlightedWord)
{
    const QString before = "Bevezetés. " + words(10) + " ";
    const QString after = " " + words(80) + ". Vége.";
    const QString text = before + "<b>asztma</b>" + after;
    const QString excerpt = articleExcerpt(text);
    // Starts after the sentence end before the word, without a prefix mark.
    EXPECT_TRUE(excerpt.startsWith(words(2))) << excerpt.toStdString();
    EXPECT_FALSE(excerpt.startsWith("..."));
    EXPECT_TRUE(excerpt.contains("<b>asztma</b>"));
    // The long sentence is cut at a blank and marked.
    EXPECT_TRUE(excerpt.endsWith("...")) << excerpt.toStdString();
    EXPECT_LT(excerpt.size(), text.size());
}

TEST(ArticleExcerpt, ASentenceEndAfterTheWordEndsTheExcerptWithoutMark)
{
    const QString text = "Eleje " + words(5) + " <b>asztma</b> " + words(60) + ". Utána még " + words(80) + ".";
    const QString excerpt = articleExcerpt(text);
    EXPECT_TRUE(excerpt.startsWith("...Eleje")) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.endsWith(words(2))) << excerpt.toStdString();
    EXPECT_FALSE(excerpt.contains("Utána"));
}

TEST(ArticleExcerpt, AShortWalkGivesTheTextUpToTheFirstSentenceEndAfter200)
{
    // The walk back stops at the full stop just before the mark and the text
    // ends soon after it: "<b>ab" and the suffix mark are too short.
    const QString text = words(50) + ".<b>ab";
    ASSERT_EQ(text.indexOf('.'), 199);
    EXPECT_EQ(articleExcerpt(text), words(50) + ".");
}

TEST(ShortExcerpt, WholeTextSentenceOrFirst200Characters)
{
    const QString shortText = words(10);
    EXPECT_EQ(shortExcerpt(shortText), shortText);
    const QString sentence = QString(150, 'a') + "." + QString(100, 'b');
    EXPECT_EQ(shortExcerpt(sentence), QString(150, 'a') + ".");
    const QString noStop = QString(300, 'c');
    EXPECT_EQ(shortExcerpt(noStop), QString(200, 'c') + "...");
    const QString lateStop = QString(250, 'd') + ".";
    EXPECT_EQ(shortExcerpt(lateStop), QString(200, 'd') + "...");
}

TEST(LinkValue, IdAndCodeOnlyWithTheBnoKey)
{
    const struct {
        const char *value;
        const char *first;
        const char *code;
    } cases[] = {
        {"12+bno=J45.9", "12", "J45.9"},
        {"12+BNO=J45.9", "12", "J45.9"},
        {"12+bno=", "12", ""},
        {"msd_asztma.htm+other=J45.9", "msd_asztma.htm", ""},
        {"msd_asztma.htm", "msd_asztma.htm", ""},
    };
    for (const auto &c : cases) {
        const LinkValue v = splitLinkValue(c.value);
        EXPECT_EQ(v.value, c.first) << c.value;
        EXPECT_EQ(v.code, c.code) << c.value;
    }
    EXPECT_EQ(bookName("GPU2008"), "Családorvosi update 2008");
    EXPECT_EQ(bookName("GPU2014"), "GPU2014");
}

} // namespace
