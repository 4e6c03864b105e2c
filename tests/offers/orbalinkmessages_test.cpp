/*
 * Tests the text protocol of the offers module. parseApiMessage cuts a message into typed blocks
 * at "APIMESSAGETYPE=type=count" headers. keyword, valueAfterKeyword, splitLines and fieldValue
 * read "key=value" lines. The builders (orderList, callForOffers, showSpc and the others) are
 * compared byte for byte, because their separators differ from message to message: some use
 * "\r\n", some a lone "\r", and some have no trailing separator. Header parsing is checked for
 * case, blanks, the three line separators, counts that run past the end, bad or missing counts,
 * and stray lines.
 */
#include "offers/orbalinkmessages.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::orbalink;

TEST(OrbalinkMessages, BlockHeadersAndCounts)
{
    // Count 2 followed by three lines: the third is no header and ends the parse.
    ApiMessage m = parseApiMessage("APIMESSAGETYPE=RECEIVEDOFFERS=2\r\na\tb\r\n1\t2\r\nstray");
    ASSERT_EQ(m.blocks.size(), 1);
    EXPECT_EQ(m.blocks[0].lines, QStringList({"a\tb", "1\t2"}));
    EXPECT_TRUE(m.stoppedEarly);
    // types wraps every block type in semicolons, with one before the first and one after the
    // last, so any type can be looked for as ";NAME;".
    EXPECT_EQ(m.types, ";RECEIVEDOFFERS;");

    // A count running past the last line takes the lines up to the last one.
    m = parseApiMessage("APIMESSAGETYPE=SUBSTITUTEPRODUCTS=9\nx\ny\n");
    ASSERT_EQ(m.blocks.size(), 1);
    EXPECT_EQ(m.blocks[0].lines, QStringList({"x", "y"}));
    // Here the lines simply run out, so stoppedEarly stays false, and the trailing "\n" adds no
    // empty line to the block.
    EXPECT_FALSE(m.stoppedEarly);

    // Lower case and blanks around keyword and type; "\r" alone separates.
    m = parseApiMessage("  apimessagetype = getSettings =1\rA=1\r ApiMessageType=pleasewaitfile= 1\r/x/y.htm ");
    ASSERT_EQ(m.blocks.size(), 2);
    // Types are trimmed and upper-cased, and the count may have blanks around it.
    EXPECT_EQ(m.blocks[0].type, "GETSETTINGS");
    EXPECT_EQ(m.blocks[1].type, "PLEASEWAITFILE");
    // Only headers are trimmed: block lines keep their blanks, as the trailing one here shows.
    EXPECT_EQ(m.blocks[1].lines, QStringList({"/x/y.htm "}));
    EXPECT_EQ(m.types, ";GETSETTINGS;PLEASEWAITFILE;");
}

TEST(OrbalinkMessages, MalformedCountsAndHeaders)
{
    // blocks and types are what parseApiMessage must give for text.
    struct Case {
        QString text;
        int blocks;
        QString types;
    };
    // A bad count is read as 0, so the next header still starts a block. Text that starts without
    // a header gives no blocks at all. A header with no type still makes a block, with an empty
    // type, so types becomes ";;".
    const QList<Case> cases = {
        {"", 0, ""},
        {"semmi", 0, ""},
        {"APIMESSAGETYPE=X=abc\nAPIMESSAGETYPE=Y=0", 2, ";X;Y;"},       // not a number counts 0
        {"APIMESSAGETYPE=X=-5\nAPIMESSAGETYPE=Y=0", 2, ";X;Y;"},        // negative counts 0
        {"APIMESSAGETYPE=X=99999999999999999999\nl", 1, ";X;"},         // overflow counts 0
        {"APIMESSAGETYPE=X\nAPIMESSAGETYPE=Y=1\nl", 2, ";X;Y;"},        // no count at all
        {"APIMESSAGETYPE\nl", 1, ";;"},                                  // neither type nor count
        {"RESETPATIENTDATAS=\nAPIMESSAGETYPE=X=0", 0, ""},
        // the largest count after a first block: the rest of the message, no wrap-around
        {"APIMESSAGETYPE=A=1\nx\nAPIMESSAGETYPE=B=9223372036854775807\ny\nz", 2, ";A;B;"},
    };
    for (const Case &c : cases) {
        const ApiMessage m = parseApiMessage(c.text);
        EXPECT_EQ(m.blocks.size(), c.blocks) << c.text.toStdString();
        EXPECT_EQ(m.types, c.types) << c.text.toStdString();
    }
    // The count is the largest signed 64-bit value, and block B ends with the last two lines
    // instead of wrapping to a small or negative count.
    EXPECT_EQ(parseApiMessage("APIMESSAGETYPE=A=1\nx\nAPIMESSAGETYPE=B=9223372036854775807\ny\nz").blocks.last().lines,
              QStringList({"y", "z"}));
}

TEST(OrbalinkMessages, KeywordsAndFields)
{
    // keyword trims the part before the first '=' and upper-cases it; valueAfterKeyword keeps
    // everything after that '=', further '=' signs included.
    EXPECT_EQ(keyword(" DeliveryStatus = accept"), "DELIVERYSTATUS");
    EXPECT_EQ(valueAfterKeyword("a=b=c"), "b=c");
    // With no '=' the whole text is the keyword and the value is empty.
    EXPECT_EQ(keyword("nothing"), "NOTHING");
    EXPECT_EQ(valueAfterKeyword("nothing"), "");
    // "\r\n", "\r" and "\n" each end a line, and the trailing separator adds no empty line, so
    // three lines remain.
    const QStringList lines = splitLines("SHOWSHIPPINGORDER_FORMRESULT=\r\npharmacyId=P1\rNEEDSHIPPING= true\n");
    EXPECT_EQ(lines.size(), 3);
    // fieldValue matches the name without regard to case and returns the value untrimmed; an
    // absent name gives an empty value.
    EXPECT_EQ(fieldValue(lines, "PHARMACYID"), "P1");
    EXPECT_EQ(fieldValue(lines, "needShipping"), " true");
    EXPECT_EQ(fieldValue(lines, "missing"), "");
}

TEST(OrbalinkMessages, OrderListCarriesRunningTotals)
{
    EXPECT_EQ(orderList("P7", {}), "pharmacyID=P7\r\n");
    // osszar is a running total: 2 x 100 = 200 for the first item, then 200 + 1 x 250 = 450 for
    // the second.
    const QString text = orderList("P7", {{"OEP_TTT|1.0|1", 2, "Alfa", "30x", "ALT", 100},
                                          {"EAN|1|5", 1, "Beta", "1x", "001", 250}});
    EXPECT_EQ(text, "pharmacyID=P7\r\n"
                    "orderedItem=productID=OEP_TTT|1.0|1\t amount=2\t productName=Alfa\t productPackSize=30x\t "
                    "title=ALT\t price=100\t osszar=200\r\n"
                    "orderedItem=productID=EAN|1|5\t amount=1\t productName=Beta\t productPackSize=1x\t "
                    "title=001\t price=250\t osszar=450\r\n");
}

TEST(OrbalinkMessages, OutgoingTexts)
{
    const TproductIdentifier ttt = TproductIdentifier::parse("OEP_TTT|1.0|210027763");
    const TproductIdentifier ean = TproductIdentifier::parse("EAN|2|599");
    // The TTT code is trimmed before it is sent.
    EXPECT_EQ(callForOffers(" 210027763 ", 1, "ALT"),
              "callForOffersFromDoctorRequest=ttt=210027763\r\namount=1\r\ntitle=ALT");
    EXPECT_EQ(callForOffersByProduct(ean, "001"),
              "CALLFOROFFERSFROMDOCTORREQUEST=productID.schemaName=EAN\r\nproductID.SchemaVersion=2\r\n"
              "productID.Value=599\r\nprescribedByDoctor=false\r\ntitle=001");
    // Only the TTT kind gets a closing "TTT=" line; the EAN form stops after a "\r" that ends
    // schemaValue.
    EXPECT_EQ(showSpc(ttt), "showSPC=schemaName=OEP_TTT\rschemaVersion=1.0\rschemaValue=210027763\rTTT=210027763");
    EXPECT_EQ(showSpc(ean), "showSPC=schemaName=EAN\rschemaVersion=2\rschemaValue=599\r");
    // Every field is written even when empty, and there is no separator after the last one.
    EXPECT_EQ(setLoginDefaults("QMT_INFO", "", "", "", "", "", "", "", "", ""),
              "setLoginDefaults=clientSoftwareId=QMT_INFO\r\ndoctorFullName=\r\ndoctorStampNumber=\r\nuserName=\r\n"
              "password=\r\nzip=\r\ncounty=\r\ntownship=\r\ndistrict=\r\nstreetAndOther=");
    // Source "1" is sent as 3, while "5" goes through as it is.
    EXPECT_EQ(showAnotherProducts("OEP_TTT|1.0|1", "1"), "showanotherprodsform=TTT=OEP_TTT|1.0|1\r\nPrescriberSource=3");
    EXPECT_EQ(showAnotherProducts("OEP_TTT|1.0|1", "5"), "showanotherprodsform=TTT=OEP_TTT|1.0|1\r\nPrescriberSource=5");
    EXPECT_EQ(replacePrescribedTtt("1", "2"), "replacePrescribedTTT=\r\nTTTFrom=1\r\nTTTTO=2");
    // The order list is inserted unchanged, so its own "\r\n" is followed by the "\r" before the
    // form handle.
    EXPECT_EQ(showReservationOrder("pharmacyID=P\r\n", "42"), "SHOWRESERVATIONORDER=pharmacyID=P\r\n\rbringToFrontFormHandle=42");
    EXPECT_EQ(printDocument("pharmacyID=P\r\n"), "DOCUMENT=TYPE=termekinfo\rmode=preview\rpharmacyID=P\r\n");
}
