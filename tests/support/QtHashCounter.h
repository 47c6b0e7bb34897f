#pragma once

namespace testsupport {

// Counts, while it lives, the texts that this program's own code (not Qt's
// libraries) hashes with Qt's qHash, as QHash, QSet and std::hash do: hot
// lookups must not, since where the processor has AES a short text costs
// over 100 ns there on some machines. One at a time.
class QtHashCounter {
public:
    QtHashCounter();
    ~QtHashCounter();
    QtHashCounter(const QtHashCounter&) = delete;
    QtHashCounter& operator=(const QtHashCounter&) = delete;

    int count() const;
};

} // namespace testsupport
