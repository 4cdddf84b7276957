// The article boxes of the designer over a catalogue: the system's profiles fill the boxes and give new
// elements their article and thickness; typed codes find their article; a profile too thick for its
// room is refused with the model untouched.

#include "windows/designer/EditWindow.h"
#include "windows/model/ModelFaults.h"

#include "app/shell/ScriptedDialogs.h"
#include "base/Text.h"
#include "fw/ui/Guard.h"
#include "tests/fw/ui/FormTesting.h"
#include "tests/windows/designer/Katalog.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLineEdit>
#include <QTest>

namespace {

class DesignerArticlesTest : public ::testing::Test {
protected:
    DesignerArticlesTest() {
        m.PostaviOkvirProzora(2400, 2400, 60);
        m.ArtiklStoka = 1;
        forma.reset(fw::CreateForm<windows::TEditWindow>(nullptr, m));
        forma->Artikli = &katalog;
        forma->ArtikliSustava = [this](windows::TEditWindow&) {
            windows::SystemArticles s;
            s.Okvir = katalog.BySifra("OK70");
            s.KlizniOkvir = katalog.BySifra("KL70");
            s.Vrata = katalog.BySifra("VR90");
            s.Precka = katalog.BySifra("PR60");
            s.Preklapanje = 8;
            s.Razmak = 10;
            return s;
        };
        fwtest::ShowActive(*forma);
    }
    void Upisi(fw::Control& c, const char* tekst) {
        c.SetFocus();
        if (auto* combo = dynamic_cast<QComboBox*>(&c.Widget())) combo->lineEdit()->selectAll();
        fwtest::Type(&c.Widget(), QString::fromUtf8(tekst));
        QTest::keyClick(fwtest::FocusTarget(*forma), Qt::Key_Tab);
    }

    designertest::Katalog katalog{{1, "ST60", "Štok", 60},         {7, "ST80", "Štok 80", 80},
                                  {2, "OK70", "Krilo", 70},        {3, "KL70", "Klizno", 70},
                                  {4, "VR90", "Vrata", 90},        {5, "PR60", "Prečka", 60},
                                  {6, "OK99", "Krilo teško", 1500}};
    windows::ModelProzora m;
    app::ScriptedDialogs dialogs;
    fw::MessageRecorder recorder;
    std::unique_ptr<windows::TEditWindow> forma;
};

TEST_F(DesignerArticlesTest, TheSystemsProfilesGiveNewElementsTheirArticleAndThickness) {
    EXPECT_EQ(forma->cSif_stoka->Text(), "ST60 : Štok");
    EXPECT_EQ(forma->cOznArtiklOkvira->Items(),
              (std::vector<std::string>{"OK70 : Krilo", "KL70 : Klizno", "VR90 : Vrata"}));
    EXPECT_EQ(forma->CNoviArtiklPrecke->Text(), "PR60 : Prečka");
    EXPECT_EQ(m.Preklapanje, 8);
    EXPECT_EQ(forma->D.NovaDebljina, 60);
    EXPECT_EQ(forma->D.NoviArtiklPrecke, 5);

    // The sash tool takes the ordinary sash of a window.
    QTest::mouseClick(forma->bOkvir, Qt::LeftButton);
    EXPECT_EQ(forma->D.NovaDebljina, 70);
    EXPECT_EQ(forma->CNoviArtiklOkvira->Text(), "OK70 : Krilo");
    QTest::mouseClick(forma->PaintBox, Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_EQ(m.BrojOkvira(), 1);
    const windows::TOkvir& s = m.Okviri.front();
    EXPECT_EQ(s.ArtiklOkvira, 2);
    EXPECT_EQ(s.DebProfila, 70);
    EXPECT_EQ(s.L2, 60 + 70 - 8);
    EXPECT_EQ(forma->cOznArtiklOkvira->Text(), "OK70 : Krilo") << "the selected sash shows its article";
    EXPECT_TRUE(forma->cOznArtiklOkvira->Focused());

    // A profile far too thick for the sash: refused, the old article comes back, the sash unchanged.
    Upisi(*forma->cOznArtiklOkvira, "ok9");
    EXPECT_EQ(dialogs.Texts(),
              std::vector<std::string>{"Debljina artikla koji ste odabrali za okvir je prevelika !!!"});
    EXPECT_EQ(forma->cOznArtiklOkvira->Text(), "OK70 : Krilo");
    EXPECT_TRUE(forma->cOznArtiklOkvira->Focused());
    EXPECT_EQ(s.DebProfila, 70);
    EXPECT_EQ(s.ArtiklOkvira, 2);
    // The sliding sash, picked by its full text, fits.
    Upisi(*forma->cOznArtiklOkvira, "KL70 : Klizno");
    EXPECT_EQ(s.ArtiklOkvira, 3);

    // A frame code typed in lower case finds the nearest article; the frame grows and the sash follows.
    Upisi(*forma->cSif_stoka, "st7");
    EXPECT_EQ(forma->cSif_stoka->Text(), "ST80 : Štok 80");
    EXPECT_EQ(m.ArtiklStoka, 7);
    EXPECT_EQ(m.DebStoka, 80);
    EXPECT_EQ(forma->eDebPrecke->Text(), "80");
    EXPECT_EQ(s.L1, 80);

    // A new-mullion article of another width: new mullions are as wide as the article they are given, also
    // once the tool is chosen again (they kept the system mullion's 60 mm under the 80 mm article).
    QTest::mouseClick(forma->bVertPrecka, Qt::LeftButton);
    Upisi(*forma->CNoviArtiklPrecke, "ST80 : Štok 80");
    EXPECT_EQ(forma->D.NoviArtiklPrecke, 7);
    EXPECT_EQ(forma->D.NovaDebljina, 80);
    QTest::mouseClick(forma->bHorzPrecka, Qt::LeftButton);
    EXPECT_EQ(forma->D.NovaDebljina, 80);
    QTest::mouseClick(forma->PaintBox, Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_EQ(s.Precke.size(), 1u);
    EXPECT_EQ(s.Precke.front().ArtiklPrecke, 7);
    EXPECT_EQ(s.Precke.front().Debljina, 80);
}

// A new-object article taken by a click elsewhere leaves the focus where the user clicked, and the digits
// typed next go there; taken by Enter or Tab, the focus goes on to "Širina" with its text selected.
TEST_F(DesignerArticlesTest, ANewArticleTakenByAClickLeavesTheFocusWhereTheUserClicked) {
    QTest::mouseClick(forma->bOkvir, Qt::LeftButton);
    const std::string sirina = forma->eWidth->Text(), visina = forma->eHeight->Text();
    auto biraj = [&](const char* tekst) {
        forma->CNoviArtiklOkvira->SetFocus();
        forma->CNoviArtiklOkvira->lineEdit()->selectAll();
        fwtest::Type(&forma->CNoviArtiklOkvira->Widget(), QString::fromUtf8(tekst));
    };
    biraj("kl7");
    QTest::mouseClick(&forma->eHeight->Widget(), Qt::LeftButton);
    // Whatever the form does after the click has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(forma->CNoviArtiklOkvira->Text(), "KL70 : Klizno");
    EXPECT_EQ(forma->D.NoviArtiklOkvira, 3);
    EXPECT_TRUE(forma->eHeight->Focused());
    fwtest::Type(fwtest::FocusTarget(*forma), "5");
    EXPECT_EQ(forma->eWidth->Text(), sirina);
    EXPECT_NE(forma->eHeight->Text().find('5'), std::string::npos);
    QTest::keyClick(fwtest::FocusTarget(*forma), Qt::Key_Backspace);
    ASSERT_EQ(forma->eHeight->Text(), visina);

    for (Qt::Key kljuc : {Qt::Key_Return, Qt::Key_Tab}) {
        biraj("ok7");
        QTest::keyClick(fwtest::FocusTarget(*forma), kljuc);
        QCoreApplication::processEvents();
        EXPECT_EQ(forma->D.NoviArtiklOkvira, 2);
        EXPECT_TRUE(forma->eWidth->Focused());
        EXPECT_EQ(forma->eWidth->selectedText().toStdString(), forma->eWidth->Text());
    }

    // An emptied box names no article: whichever way it is left, the new elements keep theirs, shown again
    // (the nearest code to nothing is the catalogue's first, which nobody chose).
    for (auto [box, alat] : {std::pair{forma->CNoviArtiklOkvira, forma->bOkvir},
                             std::pair{forma->CNoviArtiklPrecke, forma->bHorzPrecka}})
        for (int put = 0; put < 3; ++put) {
            SCOPED_TRACE(box->Name() + (put == 0 ? " Enter" : put == 1 ? " Tab" : " a click"));
            // The tool shows the box of its new elements.
            QTest::mouseClick(alat, Qt::LeftButton);
            const int okvir = forma->D.NoviArtiklOkvira, precka = forma->D.NoviArtiklPrecke;
            const std::string prije = box->Text();
            box->SetFocus();
            box->lineEdit()->selectAll();
            QTest::keyClick(fwtest::FocusTarget(*forma), Qt::Key_Delete);
            ASSERT_EQ(box->Text(), "");
            if (put == 2)
                QTest::mouseClick(&forma->eHeight->Widget(), Qt::LeftButton);
            else
                QTest::keyClick(fwtest::FocusTarget(*forma), put == 0 ? Qt::Key_Return : Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_EQ(forma->D.NoviArtiklOkvira, okvir);
            EXPECT_EQ(forma->D.NoviArtiklPrecke, precka);
            EXPECT_EQ(box->Text(), prije);
            EXPECT_FALSE(box->Focused());
        }
}

TEST_F(DesignerArticlesTest, ADoorTakesTheDoorLeafAndItsSill) {
    QTest::mouseClick(forma->chVrata, Qt::LeftButton);
    EXPECT_TRUE(m.Vrata);
    EXPECT_EQ(forma->chVrata->Caption(), "Ulaze vrata");
    QTest::mouseClick(forma->bOkvir, Qt::LeftButton);
    EXPECT_EQ(forma->D.NoviArtiklOkvira, 4);
    // The leaf is drawn as wide as its door profile (it was given the window sash's 70 mm under the door
    // article: its glazing and its cuts came out 20 mm too large on every side).
    EXPECT_EQ(forma->eNovaDebljina->Text(), "90");
    QTest::mouseClick(forma->PaintBox, Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_EQ(m.BrojOkvira(), 1);
    const windows::TOkvir& s = m.Okviri.front();
    EXPECT_EQ(s.ArtiklOkvira, 4);
    EXPECT_EQ(s.DebProfila, 90);
    EXPECT_EQ(s.Lajsna, 45);
    EXPECT_EQ(s.B1, 2400 - 45 + 8);
    EXPECT_TRUE(forma->cLajsna->isVisible());
    // A leaf stands on the sill: the option no longer changes.
    QTest::mouseClick(forma->chVrata, Qt::LeftButton);
    EXPECT_TRUE(m.Vrata);
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0].rfind("Promjena opcije je dopuštena samo", 0), 0u);
    // The lower sill strip lowers the leaf's bottom.
    Upisi(*forma->cLajsna, "25");
    EXPECT_EQ(s.Lajsna, 25);
    EXPECT_EQ(s.B1, 2400 - 25 + 8);
    EXPECT_EQ(s.B2, s.B1 - s.DebProfila);
    // A handle low on the leaf's side: a sill strip that would raise the leaf's glazing past it is refused
    // (beep, the strip and the leaf kept), one that leaves the handle on its band is taken.
    QTest::mouseClick(forma->bKvaka, Qt::LeftButton);
    QTest::mouseClick(forma->PaintBox, Qt::LeftButton, {}, QPoint((s.R1 + s.R2) / 2 / 6, (s.B2 - 30) / 6));
    ASSERT_EQ(s.Q, 3);
    ASSERT_GT(s.K, s.B2 - 40);
    const int b2 = s.B2;
    const std::size_t piskova = recorder.Beeps.size();
    Upisi(*forma->cLajsna, "100");
    EXPECT_EQ(recorder.Beeps.size(), piskova + 1);
    EXPECT_EQ(s.Lajsna, 25);
    EXPECT_EQ(s.B2, b2);
    EXPECT_EQ(forma->cLajsna->Text(), "25");
    EXPECT_LE(s.K, s.B2);
    Upisi(*forma->cLajsna, "45");
    EXPECT_EQ(s.Lajsna, 45);
    EXPECT_EQ(s.B2, b2 - 20);
    EXPECT_LE(s.K, s.B2);
    EXPECT_EQ(windows::ModelFaults(m), std::vector<std::string>{});
}

} // namespace
