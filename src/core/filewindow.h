#pragma once

#include <QIODevice>

#include <memory>

// A part of a file read as if it were the whole of it: a projector's movie, which lies inside the
// program file, read by the same code that reads a movie file. The window reads the file it is
// handed, already open: a file looked at and then read through a window is one file from the
// first look to the last byte, even when another file takes its name in between. Read-only,
// random access.
namespace lancador {

class FileWindow : public QIODevice {
public:
    // The window holds `length` bytes of `file` from `offset`. It takes the file, which is open
    // for reading and random-access, and closes it with itself.
    FileWindow(std::unique_ptr<QIODevice> file, qint64 offset, qint64 length);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const std::unique_ptr<QIODevice> m_file;
    const qint64 m_offset;
    const qint64 m_length;
};

} // namespace lancador
