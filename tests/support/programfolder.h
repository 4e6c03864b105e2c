#pragma once
// A program folder of the test's own: links to the built program's data,
// pictures, pages and reports, and a settings file nobody else writes.
// Tests that run the real program use it, so that tests running side by
// side never read each other's settings.
#include <QString>
#include <QTemporaryDir>

namespace tavrex::test {

class ProgramFolder
{
public:
    // Makes the folder and makes it the program folder.
    ProgramFolder();
    // Gives the previous program folder back.
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    bool isValid() const { return valid_; }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QString previous_;
    bool valid_ = false;
};

} // namespace tavrex::test
