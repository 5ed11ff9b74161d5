// Window and tray behaviour against fake platform services.
#include "app/app_window.h"
#include "commands/app.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmor {
namespace {

// Checks how the window and tray functions drive the platform, with in-memory fakes that record
// each request instead of acting on it. The fixture puts the fakes' addresses in a Platform and
// builds an AppHandle from it. A test calls a function of the app, or the menu callback the tray
// was given, and then reads the counters and the exit list.
struct FakeWindow : platform::WindowHost {
  std::optional<bool> visible = false;
  int shown = 0;
  void show_main_window() override {
    ++shown;
    visible = true;
  }
  std::optional<bool> main_window_visible() override { return visible; }
};

struct FakeControl : platform::AppControl {
  std::vector<int> exits;
  int restarts = 0;
  void request_exit(int code) override { exits.push_back(code); }
  void request_restart() override { ++restarts; }
};

struct FakeTray : platform::Tray {
  platform::TraySpec menu;
  Result<void> create(platform::TraySpec s) override {
    menu = std::move(s);
    return {};
  }
};

class AppWindowTest : public ::testing::Test {
 protected:
  FakeWindow window;
  FakeControl control;
  FakeTray tray;
  TaskRuntime runtime;
  // Members are built in declaration order, so the fakes and the runtime must stay above the
  // handle that is built from them.
  AppHandle app{platform::Platform{nullptr, &window, &tray, nullptr, &control}, runtime};
};

TEST_F(AppWindowTest, TrayMenuHasShowThenQuitAndRoutesByExactId) {
  ASSERT_TRUE(create_tray(app).has_value());
  EXPECT_EQ(tray.menu.tooltip, "Velmor");
  ASSERT_EQ(tray.menu.items.size(), 2u);
  EXPECT_EQ(tray.menu.items[0].id, "show");
  EXPECT_EQ(tray.menu.items[0].text, "打开 Velmor");
  EXPECT_EQ(tray.menu.items[1].id, "quit");
  EXPECT_EQ(tray.menu.items[1].text, "退出 Velmor");

  // Ids that differ only in case or by a trailing space must do nothing, so a lenient comparison
  // would fail here.
  for (const char* other : {"Show", "quit ", "", "hide"}) tray.menu.on_menu_event(other);
  EXPECT_EQ(window.shown, 0);
  EXPECT_TRUE(control.exits.empty());
  tray.menu.on_menu_event("show");
  EXPECT_EQ(window.shown, 1);
  tray.menu.on_menu_event("quit");
  EXPECT_EQ(control.exits, std::vector<int>{0});
}

TEST_F(AppWindowTest, MainWindowReadyShowsEveryTimeAndAnswersNull) {
  const auto args = records::CommandArgs::from_json("main_window_ready", "{}");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(commands::main_window_ready(app, args).value(), "null");
    EXPECT_EQ(window.shown, i);
  }
}

TEST_F(AppWindowTest, FallbackShowsOnlyAHiddenWindow) {
  struct Case {
    const char* name;
    // An empty optional means the state could not be told; the last case expects it to be treated
    // like a visible window.
    std::optional<bool> visible;
    int want_shown;
  } cases[] = {
      {"hidden", false, 1},
      {"visible or minimised", true, 0},
      {"state unknown", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The three cases share one fixture, and show_main_window also sets visible, so both fields
    // are set anew each time.
    window.shown = 0;
    window.visible = c.visible;
    show_main_window_fallback(app, std::chrono::milliseconds(1));
    EXPECT_EQ(window.shown, c.want_shown);
  }
}

TEST_F(AppWindowTest, SecondInstanceShowsTheWindow) {
  on_second_instance(app);
  EXPECT_EQ(window.shown, 1);
}

}  // namespace
}  // namespace velmor
