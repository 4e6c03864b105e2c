#include "app/startup.h"
#include "shell/qtenvironment.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    tavrex::prepareQtEnvironment();
    QApplication app(argc, argv);
    return tavrex::runStartup(app);
}
