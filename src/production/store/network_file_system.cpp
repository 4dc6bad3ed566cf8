#include "production/store/network_file_system.h"

#include <algorithm>
#include <iterator>

namespace velmora {
namespace {

struct FileSystem {
  std::uint32_t type;  // as linux/magic.h names it, or the file system's own source
  std::string_view name;
};

// FUSE stands for sshfs, GlusterFS, s3fs and the like, but also for local ones (ntfs-3g): its
// number does not tell them apart, so all are refused.
constexpr FileSystem kNetworkFileSystems[] = {
    {0x00006969, "nfs"},     // NFS_SUPER_MAGIC, versions 2 to 4
    {0x0000517B, "smb"},     // SMB_SUPER_MAGIC
    {0xFF534D42, "cifs"},    // CIFS_SUPER_MAGIC
    {0xFE534D42, "smb2"},    // SMB2_SUPER_MAGIC
    {0x65735546, "fuse"},    // FUSE_SUPER_MAGIC
    {0x01021997, "9p"},      // V9FS_MAGIC
    {0x5346414F, "afs"},     // AFS_SUPER_MAGIC (OpenAFS)
    {0x6B414653, "afs"},     // AFS_FS_MAGIC (the kernel's kAFS)
    {0x00C36400, "ceph"},    // CEPH_SUPER_MAGIC
    {0x73757245, "coda"},    // CODA_SUPER_MAGIC
    {0x0000564C, "ncp"},     // NCP_SUPER_MAGIC
    {0x01161970, "gfs2"},    // GFS2_MAGIC
    {0x7461636F, "ocfs2"},   // OCFS2_SUPER_MAGIC
    {0x0BD00BD0, "lustre"},  // Lustre's LL_SUPER_MAGIC
    {0x47504653, "gpfs"},    // IBM Spectrum Scale
    {0x19830326, "beegfs"},  // BeeGFS, once FhGFS
    {0xAAD7AAEA, "panfs"},   // Panasas
    {0xBEEFDEAD, "snfs"},    // Quantum StorNext
    {0x013111A8, "ibrix"},   // HP IBRIX
    {0x61636673, "acfs"},    // Oracle ACFS
    {0x786F4256, "vboxsf"},  // VirtualBox's shared folders
    {0xBACBACBC, "vmhgfs"},  // VMware's shared folders
    {0x7C7C6673, "prl_fs"},  // Parallels' shared folders
};

}  // namespace

std::optional<std::string_view> NetworkFileSystemName(std::uint32_t type) {
  const auto found =
      std::find_if(std::begin(kNetworkFileSystems), std::end(kNetworkFileSystems),
                   [type](const FileSystem& file_system) { return file_system.type == type; });
  if (found == std::end(kNetworkFileSystems)) return std::nullopt;
  return found->name;
}

}  // namespace velmora
