#pragma once

#include "platform/vcl/CustomListBox.h"

// A list whose rows carry check boxes.
class TCheckListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    void SetItems(const QStringList& items) override;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
};
