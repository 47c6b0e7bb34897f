#pragma once

// Base of the named kernel-object wrappers. Handle is non-zero while the
// wrapper holds an object. WasCreated keeps the system's odd sense: true
// when an existing object was opened, false when this instance made it.

#include <QtGlobal>

class THandledObject {
public:
    virtual ~THandledObject() = default;
    THandledObject(const THandledObject&) = delete;
    THandledObject& operator=(const THandledObject&) = delete;

    quintptr Handle() const { return FHandle; }
    bool WasCreated() const { return FWasCreated; }

protected:
    THandledObject() = default;

    quintptr FHandle = 0;
    bool FWasCreated = false;
};
