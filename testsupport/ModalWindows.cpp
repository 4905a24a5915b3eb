#include "ModalWindows.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace testsupport {

void whenModal(const std::function<void(QWidget *)> &act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(0);
    *attempt = [act, tries, weak = std::weak_ptr<std::function<void()>>(attempt)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (++*tries < 1000) {
                // The next try holds the attempt alive: a copy of it would hold only the weak
                // reference, which dies with this run's timer.
                if (auto self = weak.lock())
                    QTimer::singleShot(5, [self] { (*self)(); });
            }
            return;
        }
        act(modal);
    };
    QTimer::singleShot(0, [attempt] { (*attempt)(); });
}

} // namespace testsupport
