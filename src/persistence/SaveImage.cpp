/*
 * Fixes the order and element widths of the save image's records and checks image bytes against
 * that table. Parsing walks the table and the bytes together with one running position, so the
 * table order is the file order. The result holds offsets and lengths only: no element is decoded
 * here, and the caller needs the image bytes to reach the data. The first mismatch ends the parse
 * with a reason and no partial result.
 */
#include "persistence/SaveImage.h"

#include <cstring>

namespace save {

// Moving, renaming or resizing an entry changes which images are accepted, since parseImage
// compares names by position and lengths by width.
const std::array<RecordLayout, kRecordCount> kRecords = {{
    {"m_sba.bin", 1},
    {"m_swa.bin", 2},
    {"m_sdwa.bin", 4},
    {"m_la.bin", 8},
    {"Map-m_aTyC.bin", 1},
    {"Map-m_aSLC.bin", 2},
    {"Block-m_sbC.bin", 1},
    {"Block-m_swC.bin", 2},
    {"Block-m_swLVC.bin", 2},
    {"BuyTrainClr.bin", 4},
    {"Bunki-m_sbaDia.bin", 1},
    {"Bunki-m_z.bin", 2},
    {"Bunki-m_y.bin", 4},
    {"Bunki-m_x.bin", 4},
    {"Bunki-m_my.bin", 2},
    {"Bunki-m_mx.bin", 2},
    {"Station-m_my.bin", 2},
    {"Station-m_mx.bin", 2},
    {"Station-m_PDH.bin", 4},
    {"Station-m_PDO.bin", 4},
    {"Station-m_PLM.bin", 4},
    {"Station-m_PTM.bin", 4},
    {"Station-m_sName.bin", 1},
    {"Train-m_n.bin", 2},
    {"Train-m_rc.bin", 1},
    {"Train-m_rs.bin", 2},
    {"Train-m_re.bin", 2},
    {"Train-m_NF.bin", 2},
    {"Train-m_NP.bin", 8},
    {"Train-m_di.bin", 1},
    {"Train-m_SP.bin", 4},
    {"Train-m_ac.bin", 1},
    {"Train-m_lLastMS.bin", 8},
    {"Train-m_Typ.bin", 1},
    {"Train-m_Clr.bin", 4},
    {"Train-m_IncomeD.bin", 8},
    {"Train-m_IncomeM.bin", 8},
    {"Train-m_IncomeY.bin", 8},
    {"Train-m_DiaIdx.bin", 2},
    {"Train-m_aDiaFo.bin", 2},
    {"Train-m_aDiaAr.bin", 4},
    {"Train-m_aDiaLe.bin", 4},
    {"Train-m_sName.bin", 1},
    {"Train_rs-m_ac.bin", 2},
    {"Train_rs-m_ari.bin", 2},
    {"Train_rs-m_arp.bin", 8},
    {"Train_rs-m_gym.bin", 2},
    {"Train_rs-m_az.bin", 4},
    {"Train_rs-m_ay.bin", 4},
    {"Train_rs-m_ax.bin", 4},
    {"Rail-m_typ.bin", 1},
    {"Rail-m_spd.bin", 1},
    {"Rail-m_iFZ.bin", 2},
    {"Rail-m_iFY.bin", 4},
    {"Rail-m_iFX.bin", 4},
    {"Rail-m_iTZ.bin", 2},
    {"Rail-m_iTY.bin", 4},
    {"Rail-m_iTX.bin", 4},
    {"Rail-m_iHS.bin", 2},
    {"Rail-m_iSS.bin", 2},
    {"Rail-m_iSE.bin", 2},
    {"Form-m_st.bin", 2},
    {"Form-m_no.bin", 1},
    {"Form-m_DD.bin", 1},
    {"FoBuild-m_typ.bin", 1},
    {"FoBuild-m_fo.bin", 2},
    {"FoBuild-m_ri.bin", 2},
    {"FoBuild-m_fz.bin", 2},
    {"FoBuild-m_fy.bin", 4},
    {"FoBuild-m_fx.bin", 4},
    {"FoBuild-m_tz.bin", 2},
    {"FoBuild-m_ty.bin", 4},
    {"FoBuild-m_tx.bin", 4},
    {"FoBuild-m_gym.bin", 2},
    {"StBuild-m_st.bin", 2},
    {"StBuild-m_my.bin", 2},
    {"StBuild-m_mx.bin", 2},
    {"StBuild-m_gym.bin", 2},
    {"Property-m_bi.bin", 2},
    {"Building-m_type.bin", 1},
    {"Building-m_my.bin", 2},
    {"Building-m_mx.bin", 2},
    {"Building-m_id.bin", 4},
    {"Heisoku-m_ti.bin", 2},
    {"Heisoku-m_si0.bin", 2},
    {"Heisoku-m_si1.bin", 2},
    {"Antenna-m_t.bin", 1},
    {"Antenna-m_z.bin", 2},
    {"Antenna-m_y.bin", 4},
    {"Antenna-m_x.bin", 4},
    {"Signal-m_st.bin", 1},
    {"Road-m_sb.bin", 2},
    {"Road-m_my.bin", 2},
    {"Road-m_mx.bin", 2},
    {"Road-m_vy.bin", 1},
    {"Road-m_vx.bin", 1},
    {"Traveler-m_swDI.bin", 2},
    {"Traveler-m_sbDTI.bin", 1},
    {"Traveler-m_sbTRI.bin", 1},
    {"Traveler-m_sdwFT.bin", 4},
    {"Traveler-m_swNP.bin", 2},
    {"Destination-m_swaP.bin", 2},
    {"Destination-m_swaC.bin", 2},
    {"Transfer-m_typ.bin", 1},
    {"Transfer-m_swaP.bin", 2},
    {"Transfer-m_swaC.bin", 2},
    {"Route-m_sw.bin", 2},
    {"Crossing-m_my.bin", 2},
    {"Crossing-m_mx.bin", 2},
    {"Crossing-m_aNI.bin", 2},
    {"Crossing-m_aNT.bin", 2},
    {"Car-m_swDI.bin", 2},
    {"Car-m_sbDTI.bin", 1},
    {"Car-m_sbTRI.bin", 1},
    {"Car-m_swNP.bin", 2},
    {"Car-m_fy.bin", 4},
    {"Car-m_fx.bin", 4},
    {"Car-m_ty.bin", 4},
    {"Car-m_tx.bin", 4},
    {"Car-m_SP.bin", 4},
    {"Car-m_RP.bin", 8},
}};

// Linear, case-sensitive search. The index also selects the matching view in parseImage's result,
// provided that parse read far enough: "m_sdwa.bin" gives 2, so at least three records must have
// been read.
int32_t recordIndex(const std::string& name) {
    for (size_t i = 0; i < kRecords.size(); ++i)
        if (name == kRecords[i].name) return static_cast<int32_t>(i);
    return -1;
}

// why must point to a string; it is written only on failure.
std::optional<std::vector<RecordView>> parseImage(const std::vector<uint8_t>& image, size_t records,
                                                  std::string* why) {
    // Clamped so the loop stays inside kRecords; a larger request counts as a full read below.
    records = std::min(records, kRecordCount);
    std::vector<RecordView> out;
    out.reserve(records);
    size_t pos = 0;
    const size_t end = image.size();
    for (size_t r = 0; r < records; ++r) {
        const RecordLayout& entry = kRecords[r];
        const std::string where = "record " + std::to_string(r) + " (" + entry.name + ")";
        const size_t nameLen = std::strlen(entry.name);
        // pos never passes end, so the unsigned subtraction cannot wrap. Name, 0 byte and length
        // field must all fit before they are read: "m_sba.bin" needs 9 + 1 + 4 = 14 bytes.
        if (end - pos < nameLen + 1 + 4) {
            *why = "the image ends before " + where;
            return std::nullopt;
        }
        // Testing the 0 byte too rejects a longer name that merely begins with the expected one.
        if (std::memcmp(image.data() + pos, entry.name, nameLen) != 0 || image[pos + nameLen] != 0) {
            *why = where + " is missing: another name stands at its place";
            return std::nullopt;
        }
        pos += nameLen + 1;
        // Most significant byte first: 00 00 01 02 gives 258.
        const uint32_t len = (uint32_t{image[pos]} << 24) | (uint32_t{image[pos + 1]} << 16) |
                             (uint32_t{image[pos + 2]} << 8) | uint32_t{image[pos + 3]};
        pos += 4;
        // The length is an int32 in the file, so a set top bit means a negative number.
        if (len > 0x7FFFFFFFu) {
            *why = where + " has a negative length";
            return std::nullopt;
        }
        // 258 bytes make 129 elements of width 2 but are refused for width 4. A length of 0 passes
        // as an empty record.
        if (len % static_cast<uint32_t>(entry.width) != 0) {
            *why = where + " has a length that is not a whole number of its elements";
            return std::nullopt;
        }
        // Comparing with the remaining bytes, rather than adding len to pos, avoids overflow and
        // keeps pos within the image for the next round.
        if (len > end - pos) {
            *why = "the image ends inside " + where;
            return std::nullopt;
        }
        // One view per round, so view r belongs to kRecords[r].
        out.push_back({pos, len});
        pos += len;
    }
    // A partial read leaves later bytes unexamined, so only a full read can demand that nothing
    // follows.
    if (records == kRecordCount && pos != end) {
        *why = "the image goes on after its last record";
        return std::nullopt;
    }
    return out;
}

} // namespace save
