#include "core/diary.h"
#include "shell/qtenvironment.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    tavrex::prepareQtEnvironment();
    QApplication app(argc, argv);
    tavrex::writeDiary(QStringLiteral("start"));
    QLabel label(QStringLiteral("Tavrex"));
    label.resize(400, 200);
    label.show();
    return app.exec();
}
