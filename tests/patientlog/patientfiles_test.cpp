// The files of the patient-log analysis that carry patient data (the research
// export, the report pages) when the disk fills up while they are written.
#include "patientlog/patientfiles.h"
#include "patientlog/researchexport.h"
#include "support/smalldisk.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

TEST(PatientFiles, AFullDiskKeepsThePreviousExportAndLeavesNothingHalfWritten)
{
    SmallDisk disk(64 << 10);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.path() + QStringLiteral("Kölcsönhatás.csv");
    const QByteArray previous = exportFileBytes({QStringLiteral("Megye;Pest")}, ExportFormat::Csv);
    ASSERT_TRUE(writePatientFile(path, previous));

    QStringList lines;
    for (int i = 0; i < 4000; ++i)
        lines << QStringLiteral("3\t5\tA kölcsönhatás leírása\t1 123 456 789\tMinta Beteg\t1960.01.01\t%1").arg(i);
    const QByteArray bytes = exportFileBytes(lines, ExportFormat::Csv);
    ASSERT_GT(bytes.size(), 64 << 10);
    QString error;
    EXPECT_FALSE(writePatientFile(path, bytes, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    // The data stays the user's own.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}
