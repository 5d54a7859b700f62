// The command table is the one list the window's controls are bound from:
// every menu item and tool button runs a command of the table, and the
// replay tool finds each command by its handler's name.
#include "app/command_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <set>

#include "form_fixture.h"

using CommandTableTest = FormTest;

TEST_F(CommandTableTest, EveryMenuItemAndToolButtonRunsACommandOfTheTable) {
  std::set<const QObject*> bound;
  for (const TCommand& command : CommandTable()) {
    EXPECT_EQ(FindCommand(command.Name), &command) << command.Name;
    if (command.MenuItem) {
      EXPECT_TRUE(bound.insert(form_->*command.MenuItem).second);
    }
    if (command.ToolButton) {
      EXPECT_TRUE(bound.insert(form_->*command.ToolButton).second);
    }
  }
  for (const QMenu* menu : form_->MainMenu->findChildren<QMenu*>()) {
    for (const QAction* item : menu->actions()) {
      if (item->isSeparator() || item->menu()) continue;
      EXPECT_TRUE(bound.count(item)) << item->text().toStdString() << " runs no command";
    }
  }
  for (const TSpeedButton* button : form_->SpeedBar->findChildren<TSpeedButton*>()) {
    EXPECT_TRUE(bound.count(button)) << "a tool button runs no command";
  }
  EXPECT_EQ(FindCommand("NoSuchHandler"), nullptr);
}

TEST_F(CommandTableTest, AMenuItemAndItsToolButtonRunTheSameHandler) {
  // Selection mode: the menu item and the tool button both toggle it.
  form_->N5->trigger();
  EXPECT_TRUE(form_->SelectMode);
  form_->SpeedButton8->click();
  EXPECT_FALSE(form_->SelectMode);
  // Select all from its menu item frames the whole paper.
  form_->N6->trigger();
  EXPECT_EQ(form_->SelRight, form_->ClientWidth());
  EXPECT_EQ(form_->SelBottom, form_->ClientHeight());
}
