#pragma once

#include <QLabel>
#include <QPixmap>

// A picture, drawn centred in its box.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    QPixmap Picture() const { return pixmap(); }
    void SetPicture(const QPixmap& picture) { setPixmap(picture); }
};
