#include "calculator/ScenarioPictures.h"

#include <gtest/gtest.h>

namespace {

// The program shows the baked pictures; they must be what the drawing gives.
TEST(ScenarioPictures, BakedPicturesAreTheDrawnOnes)
{
    for (ScenarioPictures::Scenario s : ScenarioPictures::AllPictures) {
        const QImage baked = ScenarioPictures::Picture(s).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(baked, ScenarioPictures::Draw(s)) << int(s);
    }
    EXPECT_EQ(ScenarioPictures::Picture(ScenarioPictures::Group).size(), QSize(80, 65));
    EXPECT_EQ(ScenarioPictures::Picture(ScenarioPictures::MailIcon).size(), QSize(16, 16));
    EXPECT_EQ(ScenarioPictures::ApplicationIcon().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              ScenarioPictures::DrawApplicationIcon(32));
}

} // namespace
