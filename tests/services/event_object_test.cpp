/*
 * Exercises the event wrapper from one thread and then between two, covering both reset modes,
 * ownership of the handle and sharing by name. A wait of 0 polls the state without blocking, and
 * on an automatic-reset event a successful poll also uses up the signal, so the order of the polls
 * matters. Tests with a second thread join it before the event goes out of scope, since the thread
 * holds a reference to it.
 */
#include "services/event_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/wait_for.h"

namespace vantor::services {
namespace {

TEST(EventObject, AutoResetEventReleasesOneWaitPerSet) {
  EventObject event;
  ASSERT_TRUE(event.createEvent());
  EXPECT_FALSE(event.waitEvent(0));
  EXPECT_TRUE(event.setEvent());
  EXPECT_TRUE(event.setEvent());  // a second set of a signalled event adds nothing
  EXPECT_TRUE(event.waitEvent(0));
  EXPECT_FALSE(event.waitEvent(0));
}

TEST(EventObject, ManualResetEventStaysSignalledUntilReset) {
  EventObject event;
  // The first argument chooses manual reset and the second the initial state, so this event starts
  // signalled without a set.
  ASSERT_TRUE(event.createEvent(true, true));
  EXPECT_TRUE(event.waitEvent(0));
  EXPECT_TRUE(event.waitEvent(0));
  EXPECT_TRUE(event.resetEvent());
  EXPECT_FALSE(event.waitEvent(1));
}

TEST(EventObject, OperationsWithoutHandleFail) {
  EventObject event;
  EXPECT_FALSE(event.isEventOpen());
  EXPECT_FALSE(event.setEvent());
  EXPECT_FALSE(event.resetEvent());
  EXPECT_FALSE(event.pulseEvent());
  EXPECT_FALSE(event.waitEvent(0));
  // Closing with nothing held counts as success, unlike the other operations here.
  EXPECT_TRUE(event.closeEvent());
  EXPECT_FALSE(event.openEvent("vantor-test-no-such-event"));
}

TEST(EventObject, CreateOnHeldHandleKeepsIt) {
  EventObject event;
  ASSERT_TRUE(event.createEvent(true, false));
  const platform::EventHandle held = event.eventHandle();
  // Success is reported although the new arguments are ignored; had they been applied, the poll
  // below would find the event signalled.
  EXPECT_TRUE(event.createEvent(false, true));
  EXPECT_EQ(event.eventHandle(), held);
  EXPECT_FALSE(event.waitEvent(0));  // still the manual, unsignalled one
  EXPECT_TRUE(event.closeEvent());
  EXPECT_FALSE(event.isEventOpen());
}

TEST(EventObject, TakingTheHandleOverLeavesNothingToClose) {
  platform::EventHandle taken = 0;
  {
    EventObject event;
    ASSERT_TRUE(event.createEvent(true, true));
    const platform::EventHandle held = event.eventHandle();
    // The overload with an argument puts that value in place of the held handle and returns the
    // old one, so closing it becomes the test's duty.
    taken = event.eventHandle(0);
    EXPECT_EQ(taken, held);
    EXPECT_FALSE(event.isEventOpen());
  }
  // The owner's destruction closed nothing: the handle still works.
  EXPECT_EQ(platform::waitEventHandle(taken, 0), platform::WaitResult::kSignalled);
  EXPECT_TRUE(platform::closeEventHandle(taken));
}

TEST(EventObject, NamedEventIsSharedByCreateAndOpen) {
  EventObject first, second, third;
  ASSERT_TRUE(first.createEvent(true, false, "vantor-test-事件"));
  ASSERT_TRUE(second.openEvent("vantor-test-事件"));
  ASSERT_TRUE(third.createEvent(false, false, "vantor-test-事件"));
  EXPECT_TRUE(second.setEvent());
  EXPECT_TRUE(first.waitEvent(0));
  EXPECT_TRUE(third.waitEvent(0));  // the existing manual-reset event, not a new one
  // The name lasts as long as a handle to the event is open, so all three must be closed before
  // the open below can fail.
  first.closeEvent();
  second.closeEvent();
  third.closeEvent();
  EventObject late;
  EXPECT_FALSE(late.openEvent("vantor-test-事件"));
}

TEST(EventObject, SetFromAnotherThreadReleasesWaiter) {
  EventObject event;
  ASSERT_TRUE(event.createEvent());
  std::thread setter([&] { event.setEvent(); });
  // Either order of set and wait passes, because an event set early stays signalled until this
  // wait takes the signal.
  EXPECT_TRUE(event.waitEvent());
  setter.join();
}

TEST(EventObject, PulseReleasesWaiterAndLeavesEventUnsignalled) {
  for (const bool manualReset : {false, true}) {
    EventObject event;
    ASSERT_TRUE(event.createEvent(manualReset, false));
    std::atomic<bool> released{false};
    std::thread waiter([&] {
      event.waitEvent();
      released = true;
    });
    // A pulse only releases a thread already waiting; repeat until it is.
    EXPECT_TRUE(vantor::testing::waitFor([&] {
      event.pulseEvent();
      return released.load();
    })) << manualReset;
    if (!released) {
      event.setEvent();  // lets the waiter go, so that the test ends
    }
    waiter.join();
    EXPECT_FALSE(event.waitEvent(0)) << manualReset;
    // With no thread waiting, the pulse leaves a signalled event unsignalled, so this set must
    // leave no trace in the poll.
    event.setEvent();
    event.pulseEvent();
    EXPECT_FALSE(event.waitEvent(0)) << manualReset;
  }
}

}  // namespace
}  // namespace vantor::services
