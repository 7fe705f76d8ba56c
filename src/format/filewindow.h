#pragma once

#include <QFile>
#include <QIODevice>

// A part of a file read as if it were the whole of it: a projector's movie, which lies inside the
// program file, read by the same code that reads a movie file. Read-only, random access.
namespace lancador {

class FileWindow : public QIODevice {
public:
    // The window holds `length` bytes of the file from `offset`.
    FileWindow(const QString& fileName, qint64 offset, qint64 length);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
    const qint64 m_offset;
    const qint64 m_length;
};

} // namespace lancador
