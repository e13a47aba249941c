/*
 * Reads and writes the weapon cache through the shared field lists of WeaponCache.h. read and
 * readBytes each check the header and pass the reader to readFrom, which fills a scratch record
 * and moves it into the caller's only when the data is sound and fully used. encode and write
 * share makeWriter, whose header carries the kind's value as type code.
 */
#include "world/weapons/WeaponCache.h"

namespace weapon_cache {
namespace {

bool readFrom(CacheReader& in, const std::string& label, WeaponCacheKind kind, WeaponCacheRecord& record)
{
    // A scratch record keeps the caller's record untouched on any failure.
    WeaponCacheRecord read;
    fields(read, in, kind);
    if (!in.ok()) {
        logDefinitionProblem("Weapon cache '" + label + "' is damaged; nothing is built from it");
        return false;
    }
    // Only a pick-up cache may go on past the shared fields, and then only with both animation
    // blocks and nothing after them; a ground cache with bytes left over is refused.
    if (kind == WeaponCacheKind::PickUp && !in.finish()) {
        WeaponCacheRecord anims;
        animationFields(anims, in);
        if (!in.finish()) {
            logDefinitionProblem("Weapon cache '" + label + "' is damaged; nothing is built from it");
            return false;
        }
        // Set only here, so a pick-up file that ends before the blocks keeps hasAnimations false
        // from the default record.
        read.hasAnimations = true;
        read.hasFireAnim = anims.hasFireAnim;
        read.FireAnim_Loop = anims.FireAnim_Loop;
        read.FireAnim = anims.FireAnim;
        read.hasIdleAnim = anims.hasIdleAnim;
        read.IdleAnimSpd = anims.IdleAnimSpd;
        read.IdleAnim = anims.IdleAnim;
    } else if (!in.finish()) {
        logDefinitionProblem("Weapon cache '" + label + "' holds more than a weapon; nothing is built from it");
        return false;
    }
    record = std::move(read);
    return true;
}

}  // namespace

bool read(const std::string& name, WeaponCacheKind kind, WeaponCacheRecord& record)
{
    CacheReader in;
    if (!in.open(family(), name, kAnyTypeCode))
        return false;
    return readFrom(in, definitionCachePath(family(), name), kind, record);
}

bool readBytes(std::vector<uint8_t> bytes, WeaponCacheKind kind, WeaponCacheRecord& record)
{
    CacheReader in(std::move(bytes));
    if (!in.checkHeader(family().magic, kAnyTypeCode))
        return false;
    return readFrom(in, "(memory)", kind, record);
}

namespace {
CacheWriter makeWriter(const std::string& name, WeaponCacheKind kind, const WeaponCacheRecord& record)
{
    CacheWriter out(family(), name, static_cast<uint32_t>(kind));
    fields(record, out, kind);
    if (kind == WeaponCacheKind::PickUp)
        animationFields(record, out);
    return out;
}
}  // namespace

std::vector<uint8_t> encode(const std::string& name, WeaponCacheKind kind, const WeaponCacheRecord& record)
{
    return makeWriter(name, kind, record).bytes();
}

bool write(const std::string& name, WeaponCacheKind kind, const WeaponCacheRecord& record)
{
    const CacheWriter out = makeWriter(name, kind, record);
    return out.ok() && out.commit(family(), name);
}

}  // namespace weapon_cache
