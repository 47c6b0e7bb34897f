#include "calculator/ScenarioPictures.h"

#include <cmath>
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

// On a screen of twice the density a picture has twice the pixels in each
// direction, drawn at that size: its edges are as sharp as at scale 1, so it
// differs clearly from the scale-1 picture enlarged. At 1.5 it is drawn for
// that scale.
TEST(ScenarioPictures, HighDensityScreensGetPicturesDrawnForThem)
{
    const auto meanDifference = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                    + std::abs(qAlpha(p) - qAlpha(q));
            }
        }
        return sum / (a.width() * a.height());
    };
    for (ScenarioPictures::Scenario s : ScenarioPictures::AllPictures) {
        SCOPED_TRACE(int(s));
        const QPixmap one = ScenarioPictures::Picture(s, 1);
        const QPixmap two = ScenarioPictures::Picture(s, 2);
        EXPECT_EQ(two.size(), one.size() * 2);
        EXPECT_EQ(two.devicePixelRatio(), 2);
        EXPECT_EQ(two.deviceIndependentSize(), one.deviceIndependentSize());
        const QImage drawn = ScenarioPictures::Draw(s, 2);
        EXPECT_EQ(two.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn) << "baked as drawn";
        const QImage big = two.toImage().convertToFormat(QImage::Format_ARGB32);
        for (const Qt::TransformationMode mode : {Qt::SmoothTransformation, Qt::FastTransformation}) {
            const QImage enlarged =
                one.toImage().scaled(big.size(), Qt::IgnoreAspectRatio, mode).convertToFormat(QImage::Format_ARGB32);
            EXPECT_GT(meanDifference(big, enlarged), 3.0) << "no more detail than the small picture enlarged";
        }

        const QPixmap half = ScenarioPictures::Picture(s, 1.5);
        EXPECT_EQ(half.size(), (QSizeF(one.size()) * 1.5).toSize());
        EXPECT_EQ(half.devicePixelRatio(), 1.5);
    }
}

} // namespace
