#pragma once

// A named block of memory shared by the processes of one user: the common
// ground of the named mutexes, semaphores, events and shared memory.
//
// The object is a file in the user's object folder (Namespace.h), mapped by
// every holder. It is opened when it exists and created when it does not;
// a new object is built completely under a temporary name and then linked
// under its own, so nobody ever sees half of one.
//
// Lifetime: every holder keeps a shared flock on the file. The holder that
// closes last gets the lock exclusively and removes the file, so the object
// is gone when its last holder closes it. A holder that dies loses its lock
// with its process; when the last holders all died, the file stays behind
// without a lock, and the next process that opens the name finds it so,
// removes it and creates the object afresh, just as a new object would be
// made after the last handle went away. Names nobody asks for again (the
// inboxes of a killed module, named by its GUID) are cleared away when a
// process first uses the folder (RemoveAbandoned).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ipc {

enum class ObjectKind : std::uint32_t {
    Mutex = 1,
    Semaphore = 2,
    Event = 3,
    Memory = 4,
    InboxGuard = 5,
};

class SharedObject {
public:
    // Prepares the payload of a new object before anybody else can see it.
    using Initialiser = std::function<bool(void* payload)>;

    enum class Mode {
        OpenOrCreate,
        OpenOnly,
    };

    ~SharedObject();
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    // Opens the object of this name and kind, or creates it with the given
    // payload size. An existing object keeps its own size; one smaller than
    // asked for, or of another kind, is refused. With OpenOnly a missing
    // object is an error and size 0 means "whatever it has". An empty name
    // makes an object of this process alone. nullptr and the reason on
    // failure.
    static std::unique_ptr<SharedObject> Open(const QString& name, ObjectKind kind, std::size_t payloadSize, Mode mode,
                                              const Initialiser& initialise, QString* error = nullptr);

    // Whether a file for this name lies in the object folder, live or left
    // behind by dead holders.
    static bool FileExists(const QString& name);

    // Removes from the folder the objects no living process holds, and what
    // creators killed halfway left; the files of living holders, and any
    // file that is no object (the lock files beside them), stay. Called
    // once per process and folder when the folder is first used. The number
    // of files removed.
    static int RemoveAbandoned(const QString& folder);

    void* Payload() const { return m_payload; }
    std::size_t PayloadSize() const { return m_payloadSize; }
    // True when this instance made the object.
    bool Created() const { return m_created; }
    QString Name() const { return m_name; }

private:
    SharedObject() = default;

    QString m_name;
    QString m_path; // empty for an unnamed object
    int m_fd = -1;
    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    void* m_payload = nullptr;
    std::size_t m_payloadSize = 0;
    bool m_created = false;
};

} // namespace ipc
