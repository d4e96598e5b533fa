// toolkit/qz_volume.h: disk volumes and the walk over them.
//
// On this target a volume is a mounted file system: its name is the mount
// point with a trailing "/", its sizes come from statvfs, network file
// systems are remote and all others fixed disks. Paths naming a network share
// ("//server/share", recorded as "\\server\share") are not connected here:
// they report kQZNoSuchVolume. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "toolkit/qz_string.h"
#include "toolkit/result_codes.h"

class IQZFile;
struct PlatMount;

class TQZVolume {
  public:
    virtual ~TQZVolume();
    // 1: the volume of the file's parent folder.
    virtual QZResult SetFromFile(IQZFile* file) = 0;
    // 2: the volume holding a path; a network-share path is refused.
    virtual QZResult SetFromPath(const TQZString& path) = 0;

    // Zeroes the flags and the three sizes.
    void Clear();
    // Measures the file system mounted at `root`: kQZCannotOpen when nothing
    // is mounted there, kQZNoSuchVolume when it holds no storage (a pseudo
    // file system) or is not a folder, a system error when statvfs fails.
    // Flags and sizes stay cleared on failure.
    QZResult SetDrive(const TQZString& root);
    // Always kQZNoSuchVolume: shares are not connected on this target.
    QZResult SetNetwork(const TQZString& uncPath);

    uint8_t readOnly = 0;
    uint8_t cdRom = 0;
    uint8_t remote = 0;
    uint8_t removable = 0;
    uint8_t ramDisk = 0;
    uint64_t freeBytes = 0; // available to the caller
    uint64_t usedBytes = 0; // total - free on the whole file system
    uint64_t totalBytes = 0;
    TQZDynamicString name;

  protected:
    TQZVolume() = default;
};

class TWIN_QZVolume final : public TQZVolume {
  public:
    TWIN_QZVolume() = default;
    QZResult SetFromFile(IQZFile* file) override;
    QZResult SetFromPath(const TQZString& path) override;
};

class TQZVolumeIterator {
  public:
    virtual ~TQZVolumeIterator();
    // 1: restarts the walk, then Next.
    QZResult First(TQZVolume* volume);
    // 2: copies the current volume into `volume` and moves on; kQZShortTransfer
    // when none remains.
    virtual QZResult Next(TQZVolume* volume) = 0;
    bool HasMore(); // 3

  protected:
    TQZVolumeIterator() = default;

    uint8_t restart_ = 1;
    uint8_t hasCurrent_ = 1;
};

// Walks the mounted file systems in byte order of their mount points,
// skipping those SetDrive refuses.
class TWIN_QZVolumeIterator final : public TQZVolumeIterator {
  public:
    TWIN_QZVolumeIterator() = default;
    ~TWIN_QZVolumeIterator() override;
    QZResult Next(TQZVolume* volume) override;

  private:
    // Moves to the next mount that measures.
    void Advance();

    std::vector<PlatMount>* mounts_ = nullptr; // owned: the snapshot taken at restart
    int32_t index_ = -1;
    TWIN_QZVolume current_;
};

// Null when out of memory; the caller deletes them.
TQZVolume* new_volume();
TQZVolumeIterator* new_volume_iterator();

// True for a path that begins with two separators ("\\" or "/").
bool is_unc_path(const TQZString& path);
