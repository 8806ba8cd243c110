#include "disk/CmdPartition.h"

Expected<std::unique_ptr<CmdPartition>, QString>
CmdPartition::fromDisk(QByteArray plain, DiskKind kind, QString readOnly) {
    auto disk = DiskImageContainer::fromBytes(std::move(plain), kind);
    if (!disk)
        return unexpected(disk.error());
    return std::unique_ptr<CmdPartition>(new CmdPartition(std::move(*disk), std::move(readOnly)));
}

CmdPartition::CmdPartition(std::unique_ptr<DiskImageContainer> disk, QString readOnly)
    : Container(disk->bytes()), m_disk(std::move(disk)), m_readOnly(std::move(readOnly)) {
    setListingFault(m_disk->listingFault());
    setListedEntries(m_disk->entries());
}
