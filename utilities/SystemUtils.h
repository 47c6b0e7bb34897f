#pragma once

#include <QString>
#include <QUuid>

QString GetComputerNameStr();
QString GetUserNameStr();

// True when the system created a new GUID.
bool CreateNewGuid(QUuid& guid);
// True when the 16 bytes are equal.
bool SameGuid(const QUuid& a, const QUuid& b);
