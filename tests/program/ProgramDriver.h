#pragma once
// Drives the whole program as a clerk does, on a staged sample workshop: the program run from its main
// window, its forms opened through their openers and driven by keys from inside their modal loops, closed by
// every road, and its tables read back as another station reads them.

#include "app/shell/ScriptedDialogs.h"
#include "app/tables/StageFolder.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/Application.h"
#include "program/StageSample.h"
#include "program/Startup.h"
#include "program/WinGlavna.h"
#include "tests/fw/ui/FormTesting.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace programtest {

namespace fs = std::filesystem;

enum class Way { Esc, CloseButton, Izlaz, AltF4, ProgramEnds };
inline const char* NameOf(Way way) {
    static const char* const names[] = {"Esc", "close button", "Izlaz", "Alt+F4", "program end"};
    return names[static_cast<int>(way)];
}
inline fs::path FolderOf(const fs::path& program, const std::string& database) {
    const std::string sub = base::UpperCase(database);
    return sub.rfind("GLOBAL", 0) == 0  ? program / "global"
           : sub.rfind("LOKAL", 0) == 0 ? program / "lokal"
                                        : program;
}

// A table of the program folder, opened as another station opens it.
struct Station {
    Station(const fs::path& program, const std::string& database, const std::string& table) {
        t.SetDatabaseName(FolderOf(program, database).string());
        t.SetTableName(table);
        t.Open();
    }
    ~Station() {
        t.SaveChanges();
        t.Close();
    }
    // Changes a field of the row whose field `key` holds `value`.
    void Set(const std::string& key, const std::string& value, const std::string& field,
             const std::string& to) {
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(key).AsString() == value) {
                t.Edit();
                t.FieldByName(field).SetAsString(to);
                t.Post();
                return;
            }
    }
    // Appends a row of field texts; the new row's "Code".
    std::string Add(const std::map<std::string, std::string>& values) {
        t.Append();
        for (const auto& [field, value] : values)
            t.FieldByName(field).SetAsString(value);
        t.Post();
        fw::TField* code = t.FindField("Code");
        return code ? code->AsString() : std::string();
    }
    fw::TTable t;
};

class ProgramDriver : public ::testing::Test {
protected:
    ProgramDriver() {
        app::StageOptions o;
        o.Sample = app::StageSampleWorkshop;
        app::StageProgramFolder(Program(), o);
        dialogs.DefaultAnswer = true;
    }
    ~ProgramDriver() override { base::ResetProgramState(); }
    fs::path Program() const { return folder.Path() / "program"; }

    static bool Ended() { return fw::Application::Instance().Terminated(); }

    // Runs act on the next modal form other than `other` that shows.
    void WhenShown(const std::function<void(fw::Form&)>& act, const fw::Form* other = nullptr) {
        poll.disconnect();
        QObject::connect(&poll, &QTimer::timeout, [this, act, other] {
            fw::Form* f = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = dynamic_cast<fw::Form*>(w); form && form != other && form->isVisible() &&
                                                             form->Modal() &&
                                                             form != app::MainWindow.WinGlavna)
                    f = form;
            if (!f) return;
            poll.stop();
            act(*f);
        });
        poll.start(5);
    }

    void RunOnce(const std::function<void()>& drive) {
        EXPECT_EQ(app::RunProgram(Program(),
                                  [&](app::TWinGlavna& w) {
                                      try {
                                          drive();
                                      } catch (const std::exception& e) {
                                          ADD_FAILURE() << e.what();
                                          fw::Application::Instance().Terminate(true);
                                      }
                                      if (!Ended()) w.Close();
                                  }),
                  0);
    }

    static fw::Button* IzlazOf(fw::Form& form) {
        for (QWidget* w : form.findChildren<QWidget*>())
            if (auto* b = dynamic_cast<fw::Button*>(w); b && b->isVisible() && b->Caption() == "Izlaz")
                return b;
        return nullptr;
    }

    static void CloseBy(fw::Form& form, Way way) {
        QWidget* focus = fwtest::FocusTarget(form);
        switch (way) {
        case Way::Esc:
            // A form on an inner page goes back a page by Esc first.
            for (int i = 0; i < 3 && form.isVisible(); ++i)
                QTest::keyClick(fwtest::FocusTarget(form), Qt::Key_Escape);
            break;
        case Way::CloseButton:
            form.close();
            break;
        case Way::AltF4:
            QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
            break;
        case Way::Izlaz:
            if (fw::Button* b = IzlazOf(form))
                QTest::mouseClick(&b->Widget(), Qt::LeftButton);
            else
                form.close();
            break;
        case Way::ProgramEnds:
            fw::Application::Instance().Terminate();
            break;
        }
    }

    testsupport::TempFolder folder;
    app::ScriptedDialogs dialogs;
    QTimer poll;
};

} // namespace programtest
