#include "ui/Icons.h"

// The pictures are compiled into this static library; they must be registered before use.
static void InitUiResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace varnex::ui {

void EnsureResources()
{
    static const bool done = (InitUiResources(), true);
    (void)done;
}

QIcon ApplicationIcon()
{
    EnsureResources();
    QIcon icon;
    for (const char* file : {":/varnex/icon.png", ":/varnex/icon-64.png", ":/varnex/icon-48.png",
                             ":/varnex/icon-32.png", ":/varnex/icon-16.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

} // namespace varnex::ui
