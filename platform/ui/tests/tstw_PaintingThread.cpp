#include "UnityId.h"
#include "PaintingThread.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The global pool, with its one thread held busy until released (by the test, or by a
// watchdog after ten seconds should the GUI library still wait for the pool).
class BlockedPool
{
public:
    BlockedPool()
        : m_pool(QThreadPool::globalInstance()), m_threads(m_pool->maxThreadCount())
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] {
            m_started.release();
            m_release.acquire();
        });
        m_started.acquire();
        m_watchdog = std::thread([this] {
            if (!m_done.tryAcquire(1, 10000)) {
                m_releasedByWatchdog = true;
                m_release.release();
            }
        });
    }
    ~BlockedPool()
    {
        m_done.release();
        m_watchdog.join();
        if (!m_releasedByWatchdog)
            m_release.release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }
    bool releasedByWatchdog() const { return m_releasedByWatchdog; }

private:
    QThreadPool *m_pool;
    int m_threads;
    QSemaphore m_started, m_release, m_done;
    std::atomic<bool> m_releasedByWatchdog{false};
    std::thread m_watchdog;
};

// A frame's side, a translucent fill of a window's height and a smooth scaling of a photo are
// what the GUI library would split across the pool: with the pool's only thread busy they
// still finish, drawn by the thread that paints, and draw what they should.
TEST(PaintingThread, FillsAndScalingOfTheGuiLibraryRunOnThePaintingThread)
{
    ASSERT_TRUE(widgets::KeepGuiFillsOnPaintingThread());
    QImage window(800, 700, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::white);
    QImage scaled;
    {
        const BlockedPool blocked;
        QPainter painter(&window);
        painter.setPen(QColor(0, 0, 0, 128));
        painter.drawLine(10, 0, 10, 699);
        painter.fillRect(QRect(100, 0, 300, 700), QColor(0, 0, 255, 128));
        painter.end();
        scaled = window.scaled(1600, 1400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_FALSE(blocked.releasedByWatchdog());
    }
    EXPECT_EQ(window.pixelColor(10, 650).red(), 127);
    EXPECT_EQ(window.pixelColor(200, 650).blue(), 255);
    EXPECT_EQ(window.pixelColor(200, 650).red(), 127);
    EXPECT_EQ(window.pixelColor(600, 650), QColor(Qt::white));
    EXPECT_EQ(scaled.size(), QSize(1600, 1400));
    EXPECT_EQ(scaled.pixelColor(1200, 1300), QColor(Qt::white));
}

// Everyone else still gets Qt's global pool, and its threads run their work.
TEST(PaintingThread, OtherCallersGetTheGlobalPool)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(QThreadPool::globalInstance(), pool);
    std::atomic<bool> ran{false};
    pool->start([&ran] { ran = true; });
    pool->waitForDone();
    EXPECT_TRUE(ran);
    std::atomic<QThreadPool *> seenOnAThread{nullptr};
    std::thread([&seenOnAThread] { seenOnAThread = QThreadPool::globalInstance(); }).join();
    EXPECT_EQ(seenOnAThread.load(), pool);
}

} } // namespace KESTRUM_UNITY_ID
