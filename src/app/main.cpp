#include "shell/frmmain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The launcher writes nothing to disk, not even the shader caches Qt and Mesa keep by default.
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");

    QApplication app(argc, argv);
    FRMmain = new TFRMmain;
    FRMmain->setAttribute(Qt::WA_DeleteOnClose);
    FRMmain->show();
    app.exec();
    return 0;
}
