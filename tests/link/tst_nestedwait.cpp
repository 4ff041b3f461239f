#include "link/linkclock.h"

#include <QCoreApplication>
#include <QTest>

// A wait on the computer's clock ends although its own end came while a longer wait ran inside
// it: an event handled from the waiting thread's posted events that runs an exchange of its own,
// as a Ctrl+C's goodbye to the unit does in the middle of a reader's wait.
class NestedWaitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldEndWaitWhoseEndCameDuringNestedWait_data()
    {
        QTest::addColumn<int>("outerMs");
        QTest::addColumn<int>("nestedMs");
        QTest::newRow("a reader's poll") << 100 << 400;
        QTest::newRow("a short wait") << 30 << 200;
    }

    void shouldEndWaitWhoseEndCameDuringNestedWait()
    {
        QFETCH(int, outerMs);
        QFETCH(int, nestedMs);
        SteadyLinkClock clock;
        bool nestedOver = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                clock.sleep(nestedMs);
                nestedOver = true;
            },
            Qt::QueuedConnection);
        QVERIFY(!clock.waitForInput(nullptr, outerMs));
        QVERIFY(nestedOver);
    }
};

QTEST_GUILESS_MAIN(NestedWaitTest)
#include "tst_nestedwait.moc"
