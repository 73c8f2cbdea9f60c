// SPDX-License-Identifier: MIT
// Extracts one entry into the destination as the command's flags say, safely and atomically.
#include "Extractor.h"

#include "ChunkWriter.h"
#include "EngineCodes.h"
#include "EngineTexts.h"
#include "EntryStream.h"
#include "OutputFile.h"
#include "SizeBounds.h"
#include "StoredCopy.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dunzip {

uint16_t Extractor::Run(uint32_t index) {
    const uint16_t rc = RunEntry(index);
    if (touchedFd_ >= 0)
        dirTimes_.Touched(archive_, tree_, cmd_.DestDir, touchedKey_, touchedFd_);
    return rc;
}

EntryFacts Extractor::Begin(uint32_t index) {
    index_ = index;
    name_ = archive_.Name(index);
    channel_.SetEntry(name_);
    return EntryFacts(archive_.Entry(index), name_);
}

uint16_t Extractor::RunEntry(uint32_t index) {
    const EntryFacts facts = Begin(index);
    if (facts.IsVolumeLabel())
        return code::VolumeLabel;
    const bool noDirs = cmd_.NoDirsA != 0 && cmd_.NoDirsB != 0;
    TargetPath target;
    const TargetPath::Refusal refusal = archive_.NameHasNul(index)
                                            ? TargetPath::Refusal::Unsafe
                                            : target.Parse(name_, facts.IsDirectory(), noDirs);
    if (refusal != TargetPath::Refusal::None)
        return Refuse(refusal);
    if (facts.IsDirectory())
        return noDirs ? code::Skipped : MakeDirectory(target);
    if (const uint16_t rc = CheckEntry(facts); rc != code::Ok)
        return rc;
    // The entry is opened first: a wrong password or an unknown method creates nothing. A file
    // decoded ahead was opened the same way already.
    EntryStream stream;
    if (prepared_ == nullptr || facts.IsSymlink())
        if (const uint16_t rc = KeepPrepared(false, stream); rc != code::Ok)
            return rc;
    int dirFd = -1;
    if (const uint16_t rc = OpenDirectory(target, dirFd); rc != code::Ok)
        return rc;
    // An unnamed file can be linked only into its own file system (not below a mount point).
    if (prepared_ != nullptr) {
        const bool same = tree_.CanLinkInto(dirFd, prepared_->Device());
        if (const uint16_t rc = KeepPrepared(same, stream); rc != code::Ok)
            return rc;
    }
    // Local time from the DOS fields costs a time-zone lookup: made once per entry.
    const time_t mtime = facts.ModificationTime();
    if (const uint16_t rc = DecideExisting(dirFd, target, mtime, facts.HasDosTimeOnly());
        rc != code::Ok)
        return rc;
    if (facts.IsSymlink())
        return WriteLink(stream, dirFd, target);
    if (const uint16_t rc = CheckRoom(dirFd, archive_.Entry(index).UncompressedSize);
        rc != code::Ok)
        return rc;
    if (prepared_ != nullptr) {
        // Translated line ends may have made it larger than the room there.
        if (const uint16_t rc = KeepPrepared(prepared_->Written() <= room_, stream); rc != code::Ok)
            return rc;
        if (prepared_ != nullptr)
            return CommitPrepared(dirFd, target, mtime);
    }
    return WriteFile(stream, dirFd, target, facts, mtime);
}

uint16_t Extractor::KeepPrepared(bool keep, EntryStream& stream) {
    if (keep && prepared_ != nullptr)
        return code::Ok;
    prepared_.reset();
    return OpenStream(stream);
}

uint16_t Extractor::CommitPrepared(int dirFd, const TargetPath& target, time_t mtime) {
    sweeper_.Sweep(dirFd, std::string(cmd_.DestDir) + "/" + target.DirKey());
    prepared_->Place(dirFd, target.Leaf(), replacing_);
    const uint64_t total = archive_.Entry(index_).UncompressedSize;
    if (channel_.Progress(name_, 0, total, true))
        return code::Cancelled;
    if (const uint16_t rc = prepared_->Commit(mtime); rc != code::Ok)
        return rc;
    channel_.Progress(name_, total, total, true);
    return code::Ok;
}

uint16_t Extractor::Test(uint32_t index) {
    const EntryFacts facts = Begin(index);
    if (facts.IsVolumeLabel())
        return code::Ok;
    if (const uint16_t rc = CheckEntry(facts); rc != code::Ok)
        return rc;
    if (facts.IsDirectory())
        return code::Ok;
    EntryStream stream;
    if (const uint16_t rc = OpenStream(stream); rc != code::Ok)
        return rc;
    const uint64_t total = archive_.Entry(index).UncompressedSize;
    // A split set's reads may ask for a disk: they stay on this thread.
    if (total >= tuning_.StreamFrom && !archive_.IsSplit())
        stream.StartReadAhead(tuning_.ReadBytes, tuning_.ReadCount);
    if (channel_.Progress(name_, 0, total, true))
        return code::Cancelled;
    if (const uint16_t rc =
            Drain(stream, total, [](const uint8_t*, size_t, uint64_t) { return code::Ok; });
        rc != code::Ok)
        return rc;
    channel_.Progress(name_, total, total, true);
    return code::Ok;
}

uint16_t Extractor::Drain(EntryStream& stream, uint64_t total, const Sink& sink, const Room& room) {
    uint64_t done = 0;
    for (;;) {
        size_t cap = buffer_.size();
        uint8_t* at = room ? room(cap) : nullptr;
        if (at == nullptr) {
            at = buffer_.data();
            cap = buffer_.size();
        }
        // The stream checks the CRC (or the authentication code) once it has given every byte.
        const int64_t n = stream.Read(at, cap);
        if (n < 0)
            return StreamFailure(stream);
        if (n == 0)
            return code::Ok;
        done += static_cast<uint64_t>(n);
        if (const uint16_t rc = sink(at, static_cast<size_t>(n), done); rc != code::Ok)
            return rc;
        if (channel_.Progress(name_, done, total, false))
            return code::Cancelled;
    }
}

uint16_t Extractor::MakeDirectory(const TargetPath& target) {
    int dirFd = -1;
    return OpenDirectory(target, dirFd);
}

uint16_t Extractor::Refuse(TargetPath::Refusal refusal) const {
    switch (refusal) {
    case TargetPath::Refusal::Absolute:
        channel_.Warn(EngineTexts::AbsoluteName(name_));
        break;
    case TargetPath::Refusal::ParentDir:
        channel_.Warn(EngineTexts::ParentDirName(name_));
        break;
    case TargetPath::Refusal::Empty:
        channel_.Warn(EngineTexts::EmptyName(name_));
        break;
    case TargetPath::Refusal::Unsafe:
        channel_.Warn(EngineTexts::UnsafeName(name_));
        break;
    default:
        channel_.Warn(EngineTexts::NameTooLong(name_));
        break;
    }
    return code::Skipped;
}

uint16_t Extractor::CheckEntry(const EntryFacts& facts) const {
    // A strongly encrypted entry's sizes include a decryption header only its data tells; its
    // decryption checks them.
    if (!facts.IsStrongEncrypted() &&
        !SizeBounds::Possible(archive_.Entry(index_), facts.EncryptionOverhead(),
                              archive_.DataEnd())) {
        channel_.Warn(EngineTexts::ImpossibleSize(name_));
        return code::BadStructure;
    }
    if (archive_.Overlaps(index_)) {
        channel_.Warn(EngineTexts::Overlap(name_));
        return code::BadStructure;
    }
    // A local header that tells other than the directory is told before any password is asked
    // for; one that is not there at all is told when the entry is opened. A file decoded ahead
    // was read from a local header found to agree.
    LocalHeader local;
    if (prepared_ == nullptr && archive_.ReadLocalHeader(index_, local) == code::Ok &&
        local.Fault() != LocalHeader::Mismatch::None &&
        local.Fault() != LocalHeader::Mismatch::Signature) {
        channel_.Warn(EngineTexts::LocalMismatch(name_, MismatchText(local.Fault())));
        return code::BadStructure;
    }
    // Whether a strongly encrypted entry wants a password at all, only its data says.
    if (facts.IsEncrypted() && !facts.IsStrongEncrypted() &&
        (cmd_.PasswordFlag != 1 || cmd_.PasswordPtr == nullptr))
        return code::NeedPassword;
    return code::Ok;
}

uint16_t Extractor::OpenDirectory(const TargetPath& target, int& dirFd) {
    switch (tree_.SetRoot(cmd_.DestDir)) {
    case DestinationTree::Result::Ok:
        break;
    case DestinationTree::Result::Moved:
        channel_.Explain(EngineTexts::DestinationMoved(cmd_.DestDir));
        return code::CannotCreate;
    default:
        return code::CannotCreate;
    }
    bool made = false;
    switch (tree_.Directory(target.Dirs(), target.DirKey(), dirFd, made)) {
    case DestinationTree::Result::Ok:
        if (made)
            sweeper_.Made(SweepKey(target));
        touchedFd_ = dirFd;
        touchedKey_ = target.DirKey();
        return code::Ok;
    case DestinationTree::Result::Link:
        channel_.Warn(EngineTexts::LinkOnPath(name_));
        return code::Skipped;
    default:
        return code::CannotCreate;
    }
}

std::string Extractor::SweepKey(const TargetPath& target) const {
    return std::string(cmd_.DestDir) + "/" + target.DirKey();
}

uint16_t Extractor::DecideExisting(int dirFd, const TargetPath& target, time_t entryTime,
                                   bool dosTime) {
    // Plain extraction with overwrite on needs no look first: an existing file is replaced
    // when the new one is linked in (a directory of that name makes that fail).
    if (cmd_.OverwriteFlag != 0 && cmd_.FreshenFlag == 0 && cmd_.UpdateFlag == 0) {
        replacing_ = false;
        return code::Ok;
    }
    struct stat st {};
    const bool exists = fstatat(dirFd, target.Leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    replacing_ = exists;
    if (cmd_.FreshenFlag != 0 && !exists)
        return code::Skipped;
    // A DOS time keeps even seconds only, rounded either way by the archive's maker: a file up
    // to a second older may well be the same one.
    const time_t notOlder = dosTime ? entryTime - 1 : entryTime;
    if ((cmd_.FreshenFlag != 0 || cmd_.UpdateFlag != 0) && exists && st.st_mtime >= notOlder)
        return code::Skipped; // the file on disk is as new or newer
    if (!exists)
        return code::Ok;
    if (S_ISDIR(st.st_mode))
        return code::CannotCreate;
    if (cmd_.OverwriteFlag != 0)
        return code::Ok;
    std::string path = cmd_.DestDir;
    if (!target.DirKey().empty())
        path += "/" + target.DirKey();
    path += "/" + target.Leaf();
    switch (channel_.Ask(EngineTexts::Overwrite(path))) {
    case CallbackChannel::kYes:
        return code::Ok;
    case CallbackChannel::kCancel:
        return code::Cancelled;
    default:
        return code::Skipped;
    }
}

uint16_t Extractor::CheckRoom(int dirFd, uint64_t size) {
    // A small file that does not fit fails on writing with the same code and leaves nothing.
    constexpr uint64_t kWorthChecking = 64 * 1024;
    room_ = UINT64_MAX;
    if (size < kWorthChecking)
        return code::Ok;
    struct statvfs vfs {};
    uint64_t room = UINT64_MAX;
    if (fstatvfs(dirFd, &vfs) == 0)
        room = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // A file-size limit on this process bounds what can be written just as the disk does.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = std::min<uint64_t>(room, limit.rlim_cur);
    room_ = room;
    if (size <= room)
        return code::Ok;
    channel_.Explain(EngineTexts::NoRoom(name_, size, room));
    return code::DiskFull;
}

uint16_t Extractor::OpenStream(EntryStream& stream) const {
    const char* password = cmd_.PasswordFlag == 1 ? cmd_.PasswordPtr : nullptr;
    const uint16_t rc = stream.Open(archive_, index_, password);
    if (rc == code::BadStructure && stream.Mismatch() != LocalHeader::Mismatch::None)
        channel_.Warn(EngineTexts::LocalMismatch(name_, MismatchText(stream.Mismatch())));
    if (rc != code::UnknownMethod)
        return rc;
    const StrongDecryption* strong = stream.Strong();
    const auto refusal = strong != nullptr ? strong->Refused() : StrongDecryption::Refusal::None;
    if (refusal == StrongDecryption::Refusal::Certificate)
        channel_.Warn(EngineTexts::CertificateEncryption(name_));
    else if (refusal == StrongDecryption::Refusal::Algorithm)
        channel_.Warn(EngineTexts::StrongEncryption(name_, strong->Format(), strong->AlgId()));
    else
        channel_.Warn(EngineTexts::UnknownMethod(name_, archive_.Entry(index_).Method));
    return rc;
}

const char* Extractor::MismatchText(LocalHeader::Mismatch m) {
    switch (m) {
    case LocalHeader::Mismatch::Name:
        return "its name";
    case LocalHeader::Mismatch::Method:
        return "its method";
    case LocalHeader::Mismatch::Flags:
        return "its encryption or method flags";
    case LocalHeader::Mismatch::Sizes:
        return "its sizes";
    case LocalHeader::Mismatch::Crc:
        return "its CRC";
    default:
        return "";
    }
}

uint16_t Extractor::StreamFailure(const EntryStream& stream) const {
    if (stream.MaybeWrongPassword())
        channel_.Warn(EngineTexts::PasswordOrDamage(name_));
    return stream.Error();
}

uint16_t Extractor::WriteFile(EntryStream& stream, int dirFd, const TargetPath& target,
                              const EntryFacts& facts, time_t mtime) {
    sweeper_.Sweep(dirFd, SweepKey(target));
    OutputFile out(output_);
    if (const uint16_t rc = out.Create(dirFd, target.Leaf(), replacing_, facts.Permissions(umask_));
        rc != code::Ok)
        return rc;
    const uint64_t total = archive_.Entry(index_).UncompressedSize;
    if (channel_.Progress(name_, 0, total, true))
        return code::Cancelled;
    const uint16_t written = CanCopy(facts, stream)        ? CopyData(stream, out)
                             : total >= tuning_.StreamFrom ? StreamData(stream, out, facts)
                                                           : WriteData(stream, out, facts);
    if (written != code::Ok)
        return written;
    if (const uint16_t rc = out.Finish(); rc != code::Ok)
        return rc;
    if (const uint16_t rc = out.Commit(mtime); rc != code::Ok)
        return rc;
    // The file is whole by now: a cancel asked for here ends the run at the next entry.
    channel_.Progress(name_, total, total, true);
    return code::Ok;
}

LineEndTranslator::Mode Extractor::LineEndsOf(const EntryFacts& facts) const {
    if (cmd_.LfToCrLfFlag == 0)
        return LineEndTranslator::Mode::Off;
    return facts.IsMarkedText() ? LineEndTranslator::Mode::Text : LineEndTranslator::Mode::Sniff;
}

uint16_t Extractor::CheckGrowth(uint64_t written, uint64_t done, uint64_t total) const {
    // Line-end translation makes the file grow past its stated size: the room checked before
    // is checked again against what it has become (at least the rest still to come).
    if (written > room_ || total - done > room_ - written) {
        channel_.Explain(EngineTexts::NoRoom(name_, written + (total - done), room_));
        return code::DiskFull;
    }
    return code::Ok;
}

uint16_t Extractor::WriteData(EntryStream& stream, OutputFile& out, const EntryFacts& facts) {
    out.TranslateLineEnds(LineEndsOf(facts));
    const uint64_t total = archive_.Entry(index_).UncompressedSize;
    return Drain(stream, total, [&](const uint8_t* data, size_t size, uint64_t done) {
        if (const uint16_t rc = out.Write(data, size); rc != code::Ok)
            return rc;
        return CheckGrowth(out.Written(), done, total);
    });
}

uint16_t Extractor::StreamData(EntryStream& stream, OutputFile& out, const EntryFacts& facts) {
    ++tuning_.Streamed;
    const uint64_t total = archive_.Entry(index_).UncompressedSize;
    // A split set's reads may ask for a disk: they stay on this thread.
    if (!archive_.IsSplit())
        stream.StartReadAhead(tuning_.ReadBytes, tuning_.ReadCount);
    // Line ends are translated here, in order, so that the room is checked against exactly
    // what goes to the file; the writing thread only writes.
    const LineEndTranslator::Mode mode = LineEndsOf(facts);
    LineEndTranslator lineEnds;
    lineEnds.Start(mode);
    uint64_t decoded = 0, written = 0;
    const auto cancelled = [&] { return channel_.Progress(name_, decoded, total, false); };
    ChunkWriter writer(out, tuning_.ChunkBytes, tuning_.ChunkCount);
    const auto sink = [&](const uint8_t* data, size_t size, uint64_t done) -> uint16_t {
        decoded = done;
        const LineEndTranslator::Bytes bytes = lineEnds.Take(data, size);
        if (const uint16_t failed = writer.Append(bytes.Data, bytes.Size, cancelled);
            failed != code::Ok)
            return failed;
        written += bytes.Size;
        return CheckGrowth(written, done, total);
    };
    // Untranslated bytes are decoded in place into the writer's chunks.
    const uint16_t rc =
        mode != LineEndTranslator::Mode::Off
            ? Drain(stream, total, sink)
            : Drain(stream, total, sink, [&](size_t& cap) { return writer.Room(cap); });
    if (rc != code::Ok)
        return rc; // the writer stops, the file goes
    const LineEndTranslator::Bytes rest = lineEnds.Finish();
    if (const uint16_t failed = writer.Append(rest.Data, rest.Size, cancelled); failed != code::Ok)
        return failed;
    return writer.Finish();
}

bool Extractor::CanCopy(const EntryFacts& facts, const EntryStream& stream) const {
    // Encrypted bytes must be decrypted and translated ones changed; a split set has no one
    // descriptor to copy from. The kernel copies whole pages only where the data starts on a
    // page of the archive, as the file's does: elsewhere its copy took half as long again as
    // reading and writing.
    const CdEntry& cd = archive_.Entry(index_);
    return cd.Method == 0 && !facts.IsEncrypted() && cmd_.LfToCrLfFlag == 0 &&
           archive_.Descriptor() >= 0 && cd.CompressedSize == cd.UncompressedSize &&
           cd.UncompressedSize >= tuning_.CopyFrom && stream.DataStart() % tuning_.Page == 0;
}

uint16_t Extractor::CopyData(const EntryStream& stream, OutputFile& out) {
    ++tuning_.Copied;
    const CdEntry& cd = archive_.Entry(index_);
    const uint64_t total = cd.UncompressedSize;
    StoredCopy copy(archive_.Input(), archive_.Descriptor(), stream.DataStart(), total, cd.Crc32,
                    tuning_);
    const uint16_t rc =
        copy.Into(out, [&](uint64_t done) { return channel_.Progress(name_, done, total, false); });
    if (copy.FellBack())
        ++tuning_.CopyFallbacks;
    return rc;
}

uint16_t Extractor::WriteLink(EntryStream& stream, int dirFd, const TargetPath& target) {
    std::string link;
    for (;;) {
        const int64_t n = stream.Read(buffer_.data(), buffer_.size());
        if (n < 0)
            return StreamFailure(stream);
        if (n == 0)
            break;
        link.append(reinterpret_cast<const char*>(buffer_.data()), static_cast<size_t>(n));
        if (link.size() >= PATH_MAX)
            return code::BadStructure;
    }
    if (link.find('\0') != std::string::npos || !target.LinkStaysInside(link)) {
        channel_.Warn(EngineTexts::LinkEscapes(name_, link));
        return code::Skipped;
    }
    return OutputFile::CreateLink(output_, dirFd, target.Leaf(), link);
}

} // namespace dunzip
