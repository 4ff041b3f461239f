// The configurator's window on a dark desktop, for looking at it (pictures of the window): the
// program as it starts, with the Fusion style and a dark palette given to the whole
// application, as a dark desktop theme would. Its files are kept beside it.
//   tavix-config-dark [ARGUMENTS OF THE CONFIGURATOR]
#include "app/russianlanguage.h"
#include "app/tavixapplication.h"
#include "app/tform1.h"
#include "support/darkpalette.h"

#include <QStyle>

int main(int argc, char **argv)
{
    TavixApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));
    QApplication::setPalette(fusionDarkPalette());
    StartOptions options;
    options.programDir = QCoreApplication::applicationDirPath();
    // Qt's own words in Russian, as in the program itself.
    RussianLanguage::install(options.programDir);
    options.arguments = QCoreApplication::arguments().mid(1);
    TForm1 form(options);
    form.show();
    return app.exec();
}
