#include "UMain.h"
#include "application.h"

int main(int argc, char *argv[])
{
    SlovarApplication app(argc, argv);
    app.LoadQtTranslation();
    TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
