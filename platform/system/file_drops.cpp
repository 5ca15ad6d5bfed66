#include "platform/system/file_drops.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include "platform/runtime/ansi.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/controls_p.h"

namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> names;
    if (data == nullptr || !data->hasUrls()) return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) names.push_back(Utf8ToAnsi(url.toLocalFile().toStdString()));
    return names;
}

class DropFilter : public QObject {
  public:
    DropFilter(QObject* parent, TWinControl* control, TFilesDroppedEvent handler)
        : QObject(parent), control_(control), handler_(std::move(handler)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* e = static_cast<QDropEvent*>(event);
                if (LocalFiles(e->mimeData()).empty()) {
                    e->ignore();
                } else {
                    e->setDropAction(Qt::CopyAction);
                    e->accept();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                const std::vector<std::string> names = LocalFiles(e->mimeData());
                if (names.empty()) {
                    e->ignore();
                    return true;
                }
                e->setDropAction(Qt::CopyAction);
                e->accept();
                platform_detail::EnterComponent(control_, [&] { handler_(names); });
                return true;
            }
            default:
                return false;
        }
    }

  private:
    TWinControl* control_;
    TFilesDroppedEvent handler_;
};

}  // namespace

void AcceptDroppedFiles(TWinControl* Control, TFilesDroppedEvent Handler) {
    QWidget* widget = Control->Window()->widget;
    widget->setAcceptDrops(true);
    widget->installEventFilter(new DropFilter(widget, Control, std::move(Handler)));
}
