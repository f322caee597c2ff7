// The folder dialog answered as a screen reader or an outside tool answers it: through the
// accessibility interface of its controls alone.
#include "runtime/threads/program_thread.h"
#include "runtime/windows/dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace file_dialog_test {

// The first interface below root, depth first, that the test accepts.
QAccessibleInterface* findAccessible(QAccessibleInterface* root,
                                     const std::function<bool(QAccessibleInterface*)>& wanted)
{
    for (int i = 0; root && i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr)
            continue;
        if (wanted(child))
            return child;
        if (QAccessibleInterface* found = findAccessible(child, wanted))
            return found;
    }
    return nullptr;
}

bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        rt::processUntilIdle();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

struct Answer {
    const char* name;
    bool choose; // the dialog's accept button, else Cancel
};

class FolderDialogAccessibly : public ::testing::TestWithParam<Answer> {};

// The dialog is Qt's own, named by its title; its folder field takes the path and its buttons are
// pressed through their press action.
TEST_P(FolderDialogAccessibly, IsAnsweredThroughItsControls)
{
    QTemporaryDir folder;
    std::string chosen = "-";
    rt::start([&chosen] { chosen = rt::folderDialog("Найдите путь к БАЗЕ"); });
    rt::processUntilIdle();
    ASSERT_EQ(rt::openDialogs().size(), 1u);
    auto* dialog = qobject_cast<QFileDialog*>(rt::openDialogs().front());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dialog);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Dialog);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), "Найдите путь к БАЗЕ");

    QAccessibleInterface* field = findAccessible(face, [](QAccessibleInterface* a) {
        return a->role() == QAccessible::EditableText && a->state().editable && !a->state().readOnly &&
               a->state().focusable;
    });
    ASSERT_NE(field, nullptr);
    field->setText(QAccessible::Value, folder.path());

    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QAbstractButton* target =
        buttons->button(GetParam().choose ? QDialogButtonBox::Open : QDialogButtonBox::Cancel);
    ASSERT_NE(target, nullptr);
    // The button is reached from the dialog, as a screen reader reaches it, and can be pressed.
    QAccessibleInterface* button =
        findAccessible(face, [target](QAccessibleInterface* a) { return a->object() == target; });
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->text(QAccessible::Name).isEmpty());
    ASSERT_NE(button->actionInterface(), nullptr);
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    ASSERT_TRUE(runUntil([&chosen] { return chosen != "-"; }));
    if (GetParam().choose)
        EXPECT_EQ(QDir(QString::fromStdString(chosen)), QDir(folder.path()));
    else
        EXPECT_EQ(chosen, "");
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderDialogAccessibly,
                         ::testing::Values(Answer{"Chosen", true}, Answer{"Cancelled", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace file_dialog_test
