/*
 * Holds a cutscene's parameters, read from its sequence's .ini section or from a binary cache. The
 * dialog form reads characters with nested poses and expressions, free images, scene and camera
 * values, and a list of typed actions, each count capped. writeCache and readCache move the same
 * fields in the same order, so both sides must always change together. readCache gives up on
 * everything when the stream fails.
 */
#include "cutscenes/CutSceneParams.h"

#include "core/BinaryIO.h"
#include "cutscenes/CutsceneCacheIO.h"
#include "definitions/DefinitionCache.h"

using cutscene_io::get;
using cutscene_io::put;

std::string cutsceneIniPath(const std::string& sequenceName) { return "../../Data/Cutscene/" + sequenceName + ".ini"; }

// ---- CutSceneParams ----

CutSceneParams::CutSceneParams(std::string sequenceName_, uint32_t index_)
    : sequenceName(std::move(sequenceName_)), index(index_)
{
}

CutSceneParams::~CutSceneParams() = default;

bool CutSceneParams::load()
{
    IniSource ini;
    // A failure to open is left to loadOrThrow; nothing is parsed until it returns.
    ini.loadOrThrow(cutsceneIniPath(sequenceName));
    return load(ini);
}

// The base accepts any .ini without reading it.
bool CutSceneParams::load(IniSource&) { return true; }

// The base stores nothing, so its cache is good as long as the reader still is.
bool CutSceneParams::readCache(BinaryReader& in) { return in.ok(); }

void CutSceneParams::writeCache(BinaryWriter&) const {}

// ---- DialogCutSceneParams ----

namespace {

// Widened first so that the largest index gives 4294967296 rather than 0; index 0 gives "1".
std::string numberFromOne(uint32_t n) { return std::to_string(uint64_t(n) + 1); }

// A count of the .ini; false (with the reason) when it is over its cap.
bool iniCount(const IniSource& ini, const std::string& section, const std::string& key, uint32_t cap,
              uint32_t& n, std::string& problem)
{
    // Example: with a cap of 16 and a stored 20, the reason "<path>: [section] Num_Characters is
    // 20, more than 16" is logged. n is then left at 0 so that no loop runs on it.
    n = ini.uint(section, key);
    if (n <= cap)
        return true;
    problem = ini.path() + ": [" + section + "] " + key + " is " + std::to_string(n) + ", more than " +
              std::to_string(cap);
    logDefinitionProblem(problem);
    n = 0;
    return false;
}

}  // namespace

DialogCutSceneParams::DialogCutSceneParams(audio::SoundManager* soundManager_, std::string sequenceName_,
                                           uint32_t index_, uint32_t languageCount_)
    : CutSceneParams(std::move(sequenceName_), index_), languageCount(languageCount_)
{
    soundManager = soundManager_;
    kind = kKind;
}

void DialogCutSceneParams::clear()
{
    actions.clear();
    actionCount = 0;
    characters.clear();
    characterCount = 0;
    images.clear();
    imageCount = 0;
    BackGroundImg.clear();
    BackGroundAlpha = 0.0f;
    CutMusic.clear();
    SceneMap.clear();
    CameraType = 0;
    CamPosition = Ogre::Vector3::ZERO;
    CamLookAt = Ogre::Vector3::ZERO;
    CamFOV = CamMinClip = CamMaxClip = 0.0f;
    CreditsAfterEnd = false;
}

bool DialogCutSceneParams::load(IniSource& ini)
{
    // Cleared first so a reload never keeps entries from an earlier section, and an earlier
    // failure's reason is dropped.
    clear();
    problem_.clear();
    const std::string s = cutsceneSection(index);
    // Any over-cap count drops everything read so far, so a refused section leaves the params
    // empty rather than half filled.
    const auto fail = [this] {
        clear();
        return false;
    };

    if (!iniCount(ini, s, "Num_Characters", kMaxCharacters, characterCount, problem_))
        return fail();
    characters.resize(characterCount);
    for (uint32_t c = 0; c < characterCount; ++c) {
        DialogCharacter& ch = characters[c];
        // Keys number from one and nest: character 0, pose 1, expression 2 reads
        // Char_1_Pose_2_Exp_3_Name.
        const std::string k = "Char_" + numberFromOne(c);
        ch.CharName = ini.text(s, k + "_CharName");
        ch.TextColour = ini.colour(s, k + "_TextColour");
        ch.StartInScene = ini.flag(s, k + "_StartInScene");
        ch.ImgColour = ini.colour(s, k + "_ImgColour");
        ch.ImgOpacity = ini.real(s, k + "_ImgOpacity");
        ch.BlendType = ini.uint(s, k + "_BlendType");
        ch.CharAlign = ini.uint(s, k + "_CharAlign");
        ch.CharOffset = ini.vec2(s, k + "_CharOffset");
        ch.DefPose = ini.uint(s, k + "_DefPose");
        if (!iniCount(ini, s, k + "_NumPoses", kMaxPoses, ch.NumPoses, problem_))
            return fail();
        ch.poses.resize(ch.NumPoses);
        for (uint32_t p = 0; p < ch.NumPoses; ++p) {
            CharacterPose& pose = ch.poses[p];
            const std::string pk = k + "_Pose_" + numberFromOne(p);
            pose.Name = ini.text(s, pk + "_Name");
            pose.Img = ini.text(s, pk + "_Img");
            pose.ImgSize = ini.vec2(s, pk + "_ImgSize");
            pose.ImgPivot = ini.vec2(s, pk + "_ImgPivot");
            pose.DefExp = ini.uint(s, pk + "_DefExp");
            if (!iniCount(ini, s, pk + "_NumExps", kMaxExpressions, pose.NumExps, problem_))
                return fail();
            pose.expressions.resize(pose.NumExps);
            for (uint32_t e = 0; e < pose.NumExps; ++e) {
                PoseExpression& exp = pose.expressions[e];
                const std::string ek = pk + "_Exp_" + numberFromOne(e);
                exp.Name = ini.text(s, ek + "_Name");
                exp.Img = ini.text(s, ek + "_Img");
                exp.ImgSize = ini.vec2(s, ek + "_ImgSize");
                exp.ImgPivot = ini.vec2(s, ek + "_ImgPivot");
                exp.PosOffset = ini.vec2(s, ek + "_PosOffset");
            }
        }
    }

    if (!iniCount(ini, s, "Num_Images", kMaxImages, imageCount, problem_))
        return fail();
    images.resize(imageCount);
    for (uint32_t i = 0; i < imageCount; ++i) {
        DialogImage& img = images[i];
        const std::string k = "Img_" + numberFromOne(i);
        img.ImgFile = ini.text(s, k + "_ImgFile");
        img.ImgSize = ini.vec2(s, k + "_ImgSize");
        img.SizeType = ini.uint(s, k + "_SizeType");
        img.StartInScene = ini.flag(s, k + "_StartInScene");
        img.ImgColour = ini.colour(s, k + "_ImgColour");
        img.ImgOpacity = ini.real(s, k + "_ImgOpacity");
        img.BlendType = ini.uint(s, k + "_BlendType");
        img.ImgAlign = ini.uint(s, k + "_ImgAlign");
        img.ImgOffset = ini.vec2(s, k + "_ImgOffset");
    }

    CreditsAfterEnd = ini.flag(s, "CreditsAfterEnd");
    CutMusic = ini.text(s, "CutMusic");
    SceneMap = ini.text(s, "SceneMap");
    BackGroundImg = ini.text(s, "BackGroundImg");
    BackGroundAlpha = ini.real(s, "BackGroundAlpha");
    CameraType = ini.uint(s, "CameraType");
    CamPosition = ini.vec3(s, "CamPosition");
    CamLookAt = ini.vec3(s, "CamLookAt");
    CamFOV = ini.real(s, "CamFOV");
    CamMinClip = ini.real(s, "CamMinClip");
    CamMaxClip = ini.real(s, "CamMaxClip");

    // Actions come last. Each is made for its stored type and then reads its own keys for its
    // position a in the section.
    if (!iniCount(ini, s, "Num_Action", kMaxActions, actionCount, problem_))
        return fail();
    actions.reserve(actionCount);
    for (uint32_t a = 0; a < actionCount; ++a) {
        actions.push_back(createDialogAction(ini.uint(s, actionKey(a, "_Type")), languageCount, soundManager));
        actions.back()->load(ini, a, index);
    }
    return true;
}

bool DialogCutSceneParams::readCache(BinaryReader& in)
{
    clear();
    // An over-cap count reads as no characters; the stream check further down decides whether the
    // whole read stands.
    if (!in.readCount(characterCount, kMaxCharacters))
        characterCount = 0;
    characters.resize(characterCount);
    for (DialogCharacter& ch : characters) {
        ch.CharName = readBinString(in);
        get(in, ch.TextColour);
        in.readBool(ch.StartInScene);
        get(in, ch.ImgColour);
        in.readF32(ch.ImgOpacity);
        in.readU32(ch.BlendType);
        in.readU32(ch.CharAlign);
        get(in, ch.CharOffset);
        in.readU32(ch.DefPose);
        if (!in.readCount(ch.NumPoses, kMaxPoses))
            break;
        ch.poses.resize(ch.NumPoses);
        for (CharacterPose& pose : ch.poses) {
            pose.Name = readBinString(in);
            pose.Img = readBinString(in);
            get(in, pose.ImgSize);
            get(in, pose.ImgPivot);
            in.readU32(pose.DefExp);
            if (!in.readCount(pose.NumExps, kMaxExpressions))
                break;
            pose.expressions.resize(pose.NumExps);
            for (PoseExpression& exp : pose.expressions) {
                exp.Name = readBinString(in);
                exp.Img = readBinString(in);
                get(in, exp.ImgSize);
                get(in, exp.ImgPivot);
                get(in, exp.PosOffset);
            }
        }
        // Stops at the first character whose fields did not all arrive.
        if (!in.ok())
            break;
    }

    // Images are read only while the stream is still good.
    if (in.ok() && in.readCount(imageCount, kMaxImages)) {
        images.resize(imageCount);
        for (DialogImage& img : images) {
            img.ImgFile = readBinString(in);
            get(in, img.ImgSize);
            in.readU32(img.SizeType);
            in.readBool(img.StartInScene);
            get(in, img.ImgColour);
            in.readF32(img.ImgOpacity);
            in.readU32(img.BlendType);
            in.readU32(img.ImgAlign);
            get(in, img.ImgOffset);
        }
    }

    in.readBool(CreditsAfterEnd);
    CutMusic = readBinString(in);
    SceneMap = readBinString(in);
    BackGroundImg = readBinString(in);
    in.readF32(BackGroundAlpha);
    in.readU32(CameraType);
    get(in, CamPosition);
    get(in, CamLookAt);
    in.readF32(CamFOV);
    in.readF32(CamMinClip);
    in.readF32(CamMaxClip);

    // Kept local and stored in actionCount only after the whole read has succeeded.
    uint32_t count = 0;
    if (in.readCount(count, kMaxActions)) {
        actions.reserve(count);
        for (uint32_t a = 0; a < count && in.ok(); ++a) {
            uint32_t type = 0;
            // Each action starts with its type, which picks the class that reads the rest of it.
            if (!in.readU32(type))
                break;
            actions.push_back(createDialogAction(type, languageCount, soundManager));
            actions.back()->readCache(in, a, index);
        }
    }
    // Any failure anywhere clears every field and returns false, so a damaged cache never leaves
    // params half filled.
    if (!in.ok()) {
        clear();
        return false;
    }
    actionCount = count;
    return true;
}

void DialogCutSceneParams::writeCache(BinaryWriter& out) const
{
    // Counts come from the vectors' sizes, in the order readCache expects. A field added on one
    // side must go in at the same place on the other.
    out.writeU32(static_cast<uint32_t>(characters.size()));
    for (const DialogCharacter& ch : characters) {
        writeBinString(out, ch.CharName);
        put(out, ch.TextColour);
        out.writeBool(ch.StartInScene);
        put(out, ch.ImgColour);
        out.writeF32(ch.ImgOpacity);
        out.writeU32(ch.BlendType);
        out.writeU32(ch.CharAlign);
        put(out, ch.CharOffset);
        out.writeU32(ch.DefPose);
        out.writeU32(static_cast<uint32_t>(ch.poses.size()));
        for (const CharacterPose& pose : ch.poses) {
            writeBinString(out, pose.Name);
            writeBinString(out, pose.Img);
            put(out, pose.ImgSize);
            put(out, pose.ImgPivot);
            out.writeU32(pose.DefExp);
            out.writeU32(static_cast<uint32_t>(pose.expressions.size()));
            for (const PoseExpression& exp : pose.expressions) {
                writeBinString(out, exp.Name);
                writeBinString(out, exp.Img);
                put(out, exp.ImgSize);
                put(out, exp.ImgPivot);
                put(out, exp.PosOffset);
            }
        }
    }
    out.writeU32(static_cast<uint32_t>(images.size()));
    for (const DialogImage& img : images) {
        writeBinString(out, img.ImgFile);
        put(out, img.ImgSize);
        out.writeU32(img.SizeType);
        out.writeBool(img.StartInScene);
        put(out, img.ImgColour);
        out.writeF32(img.ImgOpacity);
        out.writeU32(img.BlendType);
        out.writeU32(img.ImgAlign);
        put(out, img.ImgOffset);
    }
    out.writeBool(CreditsAfterEnd);
    writeBinString(out, CutMusic);
    writeBinString(out, SceneMap);
    writeBinString(out, BackGroundImg);
    out.writeF32(BackGroundAlpha);
    out.writeU32(CameraType);
    put(out, CamPosition);
    put(out, CamLookAt);
    out.writeF32(CamFOV);
    out.writeF32(CamMinClip);
    out.writeF32(CamMaxClip);
    out.writeU32(static_cast<uint32_t>(actions.size()));
    for (uint32_t a = 0; a < actions.size(); ++a) {
        // A null slot is stored as an action without data, so the list keeps its length.
        const BasicActionParams* action = actions[a].get();
        out.writeU32(action ? action->type : DialogActionType::Base);
        if (action)
            action->writeCache(out, a, index);
    }
}

const CharacterPose* DialogCutSceneParams::pose(uint32_t c, uint32_t p) const
{
    // Out-of-range character or pose indices give null, which the getters below turn into an empty
    // name or a zero vector.
    if (c >= characters.size() || p >= characters[c].poses.size())
        return nullptr;
    return &characters[c].poses[p];
}

std::string DialogCutSceneParams::getPoseImage(uint32_t c, uint32_t p) const
{
    const CharacterPose* cp = pose(c, p);
    return cp ? cp->Img : std::string();
}

Ogre::Vector2 DialogCutSceneParams::getPoseImageSize(uint32_t c, uint32_t p) const
{
    const CharacterPose* cp = pose(c, p);
    return cp ? cp->ImgSize : Ogre::Vector2::ZERO;
}

Ogre::Vector2 DialogCutSceneParams::getPosePivot(uint32_t c, uint32_t p) const
{
    const CharacterPose* cp = pose(c, p);
    return cp ? cp->ImgPivot : Ogre::Vector2::ZERO;
}

std::string DialogCutSceneParams::getImageFile(uint32_t k) const
{
    // An index out of range gives an empty name.
    return k < images.size() ? images[k].ImgFile : std::string();
}
