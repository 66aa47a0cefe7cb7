// The model animation registry on a real render system: definitions read from
// XML (names matched as the reader matches them, cadres kept or skipped, the
// first definition of a name winning), refused files, records of loaded cadre
// meshes shared or copied through the mesh manager, their counts, the free
// pass and ID reuse, and every report.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Animation/ModelAnimationManager.h"
#include "Core/Xml/TiXmlDocument.h"
#include "Core/Xml/TiXmlElement.h"
#include "Render/MeshManager/MeshBodyBuilder.h"
#include "Render/RenderSystem/RenderSystemFixture.h"

using namespace zelcore;
using namespace modeltest;

namespace {

// Opens the definitions to the tests.
class TestAnimationManager : public CModelAnimationManager {
  public:
    using CModelAnimationManager::CModelAnimationManager;
    SAnimModelDesc* Definition(int id) { return m_Animations.Find(id); }
    // Reaches an entry by its ID even after it was freed, which lets a test look at what a free
    // pass leaves behind. Tests also use it to force a reference count.
    SAnimModelDesc& Slot(int id) { return m_Animations[id]; }
    const std::vector<int>& LiveIDs() const { return m_Animations.LiveIDs(); }
};

// Counts the calls that must go through the virtual slots.
class CountingAnimationManager : public CModelAnimationManager {
  public:
    using CModelAnimationManager::CModelAnimationManager;
    int LoadAnimation(TiXmlElement* element) override
    {
        // Each override counts and then hands on to the base class, so the manager behaves as
        // usual while the calls its own members make are recorded.
        ++m_Loads;
        return CModelAnimationManager::LoadAnimation(element);
    }
    int FindAnimation(const unsigned short* name) override
    {
        ++m_Finds;
        return CModelAnimationManager::FindAnimation(name);
    }
    int DeleteAnimation(SInfoAnimModel** info, int force) override
    {
        ++m_Deletes;
        return CModelAnimationManager::DeleteAnimation(info, force);
    }
    int m_Loads = 0, m_Finds = 0, m_Deletes = 0;
};

void WriteText(const std::string& file, const std::string& text)
{
    // Binary mode writes the text byte for byte. The temporary stream closes at the end of the
    // statement, so the file is complete before anyone opens it.
    std::ofstream(file, std::ios::binary) << text;
}

// "two.zelm": models "a" and "b", one triangle pair each.
void WriteModels()
{
    SStaticDesc a, b;
    a.name = "a";
    b.name = "b";
    for (SStaticDesc* s : {&a, &b}) {
        s->vertices.assign(6 * 6, 0.5f);
        s->materials.resize(1);
        s->materials[0].triangles = 2;
    }
    // The order here gives the model numbers the tests rely on: "a" is 0 and "b" is 1.
    const std::vector<unsigned char> bytes = BuildStatic(0x0C3A, {a, b}).bytes;
    std::ofstream("two.zelm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The root's name does not matter, only its "Animation" children do. Three definitions come out of
// it, with IDs in file order: walk 0, run 1 and the empty name 2.
const char kWalk[] = R"(<Anything>
  <Animation Name="walk" FileModel="two.zelm">
    <Cadr NumberModel="1" NameModel="a" MinTime="0" MaxTime="1"/>
    <Cadr NameModel="a" MinTime="0.5" MaxTime="0.5"/>
    <Cadr MinTime="1" MaxTime="2"/>
    <Note NameModel="b"/>
    <cadr numbermodel="0" maxtime="3"/>
  </Animation>
  <Animation Name="walk" FileModel="two.zelm"><Cadr NumberModel="0"/></Animation>
  <Animation FileModel="two.zelm"><Cadr NumberModel="0"/></Animation>
  <Other Name="other" FileModel="two.zelm"><Cadr NumberModel="0"/></Other>
  <Animation Name="run">
    <Cadr NumberModel="0"/>
    <Cadr FileModel="two.zelm" NumberModel="-2" NameModel="b" MinTime="2" MaxTime="1"/>
    <Cadr FileModel="missing.zelm" NumberModel="0" MinTime="-1" MaxTime="-0.5"/>
  </Animation>
  <Animation Name=""/>
</Anything>)";

// Each test gets an open render system, the two files on disk and a manager without definitions.
// Tests that need the definitions call LoadWalk first.
class ModelAnimationManagerTest : public zeltest::RenderSystemTest {
  protected:
    void SetUp() override
    {
        RenderSystemTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test works without a render
        // system.
        ASSERT_TRUE(Open());
        WriteModels();
        WriteText("walk.xml", kWalk);
        m_Manager = std::make_unique<TestAnimationManager>(m_Render.get());
    }

    void TearDown() override
    {
        // The manager was built on a pointer to the render system, so it goes before the base
        // class takes that system down.
        m_Manager.reset();
        RenderSystemTest::TearDown();
    }

    void LoadWalk() { ASSERT_EQ(1, m_Manager->LoadAnimations(ZW("walk.xml"))); }

    // The name must be defined, since the result of the lookup is dereferenced. The reference
    // leads into the manager's own table and is meant to be read at once.
    const SAnimModelDesc& Named(const char* name)
    {
        const int id = m_Manager->FindAnimation(zelplat::Utf8ToWide(name).c_str());
        EXPECT_NE(-1, id) << name;
        return *m_Manager->Definition(id);
    }

    // Whether model 1 of the removed "two.zelm" is still held by the mesh
    // manager (under id): a load from another file first takes the file out
    // of the reader's memory.
    bool StillLoaded(int id)
    {
        // This expects that "two.zelm" has been removed and "other.zelm" is on disk. With the file
        // gone from both disk and reader, the second load can succeed only from a mesh record that
        // is still held.
        CMesh other, again;
        EXPECT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("other.zelm"), other, 0, 0, true, false, false));
        if (m_Render->LoadMesh(ZW("two.zelm"), again, 1, 0, true, false, false) != ZEL_OK) return false;
        // The ID is compared only when the load works, so callers that expect the mesh to be gone
        // pass -1.
        EXPECT_EQ(id, again.GetID());
        return true;
    }

    static std::string Utf8(const zelplat::WString& text) { return zelplat::WideToUtf8(text.c_str()); }

    std::unique_ptr<TestAnimationManager> m_Manager;
};

TEST_F(ModelAnimationManagerTest, FileDefinesEachNamedAnimationOnceWithTheCadresThatNameAModel)
{
    ClearReports();
    LoadWalk();
    EXPECT_TRUE(Reported("LoadAnimation. NameAnimation empty."));
    // walk, run and the empty name; the repeated walk and the other root child define nothing.
    ASSERT_EQ(3u, m_Manager->LiveIDs().size());
    EXPECT_EQ(-1, m_Manager->FindAnimation(ZW("other")));
    // Animation names are matched with regard to case, unlike the element and attribute names of
    // the XML.
    EXPECT_EQ(-1, m_Manager->FindAnimation(ZW("WALK")));
    EXPECT_EQ(2, m_Manager->FindAnimation(ZW("")));
    // A null name is looked up as the empty one, and the file does define that.
    EXPECT_EQ(2, m_Manager->FindAnimation(nullptr));
    // An animation without any cadre is still a definition and takes an ID.
    EXPECT_TRUE(Named("").m_Cadrs.empty());

    struct SExpected {
        std::string file, name;
        int number;
        float minTime, maxTime;
        // True for times 0 to 1 but also for 2 to 1, and false for equal times and for -1 to -0.5.
        // The order of the two times therefore does not decide it.
        bool time;
    };
    // The fourth element of walk names no model and "Note" is not a cadre, so three remain. A
    // number of -1 stands for a cadre chosen by name, and a cadre chosen by number keeps no name.
    const std::vector<SExpected> walk = {
        {"two.zelm", "", 1, 0, 1, true},          // the number wins over the name
        {"two.zelm", "a", -1, 0.5f, 0.5f, false}, // equal times
        {"two.zelm", "", 0, 0, 3, true},          // names matched without regard to case
    };
    // The animation names no file, so these cadres bring their own. The number -2 does not
    // displace the name "b", and "missing.zelm" is kept because the model files are not needed
    // until a record is asked for.
    const std::vector<SExpected> run = {
        // The cadre without a file in an animation without one is skipped.
        {"two.zelm", "b", -2, 2, 1, true},
        {"missing.zelm", "", 0, -1, -0.5f, false},
    };
    for (const auto& [name, expected] : {std::pair{"walk", walk}, std::pair{"run", run}}) {
        const SAnimModelDesc& definition = Named(name);
        // Reading definitions takes no reference; only records handed out by GetAnimation are
        // counted.
        EXPECT_EQ(0, definition.m_CountRef);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(expected.size(), definition.m_Cadrs.size()) << name;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const SCadrDesc& cadr = definition.m_Cadrs[i];
            SCOPED_TRACE(std::string(name) + " cadre " + std::to_string(i));
            EXPECT_EQ(expected[i].file, Utf8(cadr.m_FileModel));
            EXPECT_EQ(expected[i].name, Utf8(cadr.m_NameModel));
            EXPECT_EQ(expected[i].number, cadr.m_NumberModel);
            EXPECT_EQ(expected[i].minTime, cadr.m_MinTime);
            EXPECT_EQ(expected[i].maxTime, cadr.m_MaxTime);
            EXPECT_EQ(expected[i].time, cadr.m_bTime);
        }
    }
}

TEST_F(ModelAnimationManagerTest, BrokenFilesAreReportedAndDefineNothing)
{
    // The unclosed root holds a complete animation, yet nothing may be defined: a file has to
    // parse as a whole before its elements are used. A file with only a comment parses but has no
    // root, hence its own message.
    const struct {
        const char* text;
        const char* report;
    } cases[] = {
        {nullptr, "LoadAnimations. No load file xml absent.xml"},
        {"", "LoadAnimations. No load file xml bad.xml"},
        {"<Root><Animation Name=\"walk\" FileModel=\"two.zelm\"><Cadr NumberModel=\"0\"/>",
         "LoadAnimations. No load file xml bad.xml"},
        {"<Root><Animation Name=\"walk\"></Root>", "LoadAnimations. No load file xml bad.xml"},
        {"\x01\xff\xfe<<", "LoadAnimations. No load file xml bad.xml"},
        {"<!-- no element -->", "LoadAnimations. No find rot element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const char* file = c.text ? "bad.xml" : "absent.xml";
        if (c.text) WriteText(file, c.text);
        ClearReports();
        EXPECT_EQ(0, m_Manager->LoadAnimations(zelplat::Utf8ToWide(file).c_str()));
        EXPECT_TRUE(Reported(c.report)) << Reports();
        // One manager goes through all the cases, so a definition left by an earlier one would
        // show here too.
        EXPECT_TRUE(m_Manager->LiveIDs().empty());
    }
}

TEST_F(ModelAnimationManagerTest, ElementsAreRefusedWithoutAnElementOrARenderSystem)
{
    ClearReports();
    EXPECT_EQ(0, m_Manager->LoadAnimation(nullptr));
    EXPECT_TRUE(Reported("LoadAnimation. Element null!!!"));

    ClearReports();
    // A null render system is reported but the object still exists, and each later load has to
    // refuse for itself.
    TestAnimationManager orphan(nullptr);
    EXPECT_TRUE(Reported("ModelAnimationManager. Null render system!!!"));
    EXPECT_EQ(0, orphan.LoadAnimations(ZW("walk.xml")));
    EXPECT_TRUE(Reported("LoadAnimations. Null render system!!!"));
    TiXmlDocument document(ZW("walk.xml"));
    ASSERT_TRUE(document.LoadFile());
    // The element is a valid animation from the file, so only the lack of a render system can be
    // the reason for the refusal.
    EXPECT_EQ(0, orphan.LoadAnimation(document.FirstChildElement()->FirstChildElement()));
    EXPECT_TRUE(Reported("LoadAnimation. Null render system!!!"));
    EXPECT_TRUE(orphan.LiveIDs().empty());
    SInfoAnimModel* info = nullptr;
    // With no definition to find, the call fails and leaves the caller's pointer null.
    EXPECT_EQ(0, orphan.GetAnimation(ZW("walk"), &info, 0, true, false));
    EXPECT_EQ(nullptr, info);
}

TEST_F(ModelAnimationManagerTest, RecordHoldsEachCadresMeshAndTimes)
{
    LoadWalk();
    SInfoAnimModel* walk = nullptr;
    SInfoAnimModel* run = nullptr;
    // The pointer starts as null and the manager supplies the record. It has to come back through
    // DeleteAnimation.
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &walk, 0, true, false));
    // Cleared between the two calls, so that the report about the missing file can only come from
    // "run".
    ClearReports();
    // The call succeeds although one of the two cadres cannot be loaded; a failed mesh does not
    // fail the animation.
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("run"), &run, 0, true, false));
    ASSERT_NE(nullptr, walk);
    EXPECT_EQ("walk", zelplat::WideToUtf8(walk->m_Name));
    EXPECT_EQ(m_Manager->FindAnimation(ZW("walk")), walk->m_ID);
    EXPECT_EQ(1, walk->m_bLoad);
    EXPECT_EQ(1, Named("walk").m_CountRef);

    // The first cadre gives both number 1 and the name "a", and the number wins, so model "b" is
    // loaded. The second finds "a" by name and the third finds it as number 0.
    const struct {
        const char* model;
        float minTime, maxTime;
        bool time;
    } walkCadrs[] = {{"b", 0, 1, true}, {"a", 0.5f, 0.5f, false}, {"a", 0, 3, true}};
    ASSERT_EQ(3u, walk->m_Cadrs.size());
    for (std::size_t i = 0; i < 3; ++i) {
        const SCadrMesh& cadr = walk->m_Cadrs[i];
        SCOPED_TRACE(i);
        // An empty mesh has no model name worth comparing, so the check stops the test first.
        ASSERT_FALSE(cadr.m_Mesh.Empty());
        EXPECT_EQ(walkCadrs[i].model, zelplat::WideToUtf8(cadr.m_Mesh.GetNameModel()));
        EXPECT_EQ(1, cadr.m_Mesh.GetSubMeshCount());
        EXPECT_EQ(walkCadrs[i].minTime, cadr.m_MinTime);
        EXPECT_EQ(walkCadrs[i].maxTime, cadr.m_MaxTime);
        EXPECT_EQ(walkCadrs[i].time, cadr.m_bTime);
    }
    // The cadre of a missing file keeps an empty mesh and the mesh manager's report.
    ASSERT_EQ(2u, run->m_Cadrs.size());
    EXPECT_EQ("b", zelplat::WideToUtf8(run->m_Cadrs[0].m_Mesh.GetNameModel()));
    EXPECT_TRUE(run->m_Cadrs[1].m_Mesh.Empty());
    EXPECT_TRUE(Reported("missing.zelm")) << Reports();
    EXPECT_EQ(1, m_Manager->DeleteAnimation(&walk, 0));
    EXPECT_EQ(1, m_Manager->DeleteAnimation(&run, 0));
}

TEST_F(ModelAnimationManagerTest, SharedRecordsHoldOneMeshRecordTwiceAndCopiesTheirOwn)
{
    LoadWalk();
    SInfoAnimModel *first = nullptr, *second = nullptr, *copy = nullptr;
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &first, 0, true, false));
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &second, 0, true, false));
    // The third argument is 0 for a shared record and 1 for a copy with mesh records of its own.
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &copy, 1, true, false));
    // The count is one for each record handed out, whether shared or copied.
    EXPECT_EQ(3, Named("walk").m_CountRef);
    for (std::size_t i = 0; i < 3; ++i) {
        // Equal mesh IDs mean that both records hold the same mesh record; the copy must have a
        // different one for every cadre.
        EXPECT_EQ(first->m_Cadrs[i].m_Mesh.GetID(), second->m_Cadrs[i].m_Mesh.GetID()) << i;
        EXPECT_NE(first->m_Cadrs[i].m_Mesh.GetID(), copy->m_Cadrs[i].m_Mesh.GetID()) << i;
    }

    // While one shared record is out its meshes stay after the free pass,
    // found again without the file.
    ASSERT_EQ(1, m_Manager->DeleteAnimation(&copy, 0));
    ASSERT_EQ(1, m_Manager->DeleteAnimation(&first, 0));
    // A record given back is no longer the caller's, and the pointer is set to null so that it
    // cannot be used again.
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(1, Named("walk").m_CountRef);
    // The copy serves StillLoaded as the file that pushes this one out of the reader. After the
    // removal a load of "two.zelm" cannot come from disk.
    std::filesystem::copy_file("two.zelm", "other.zelm");
    std::filesystem::remove("two.zelm");
    // The pass drops mesh records that nobody uses. The second record still uses these, so they
    // must survive it.
    m_Render->FreeNullMesh();
    EXPECT_TRUE(StillLoaded(second->m_Cadrs[0].m_Mesh.GetID()));

    // Once the last record is given back the free pass drops them.
    ASSERT_EQ(1, m_Manager->DeleteAnimation(&second, 0));
    EXPECT_EQ(0, Named("walk").m_CountRef);
    m_Render->FreeNullMesh();
    // No record uses the meshes now, so the same check fails where it succeeded above.
    EXPECT_FALSE(StillLoaded(-1));
}

TEST_F(ModelAnimationManagerTest, ForcedDeleteDropsTheUnusedMeshRecordsAtOnce)
{
    LoadWalk();
    SInfoAnimModel* info = nullptr;
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &info, 0, true, false));
    std::filesystem::copy_file("two.zelm", "other.zelm");
    std::filesystem::remove("two.zelm");
    // With force set the meshes go during the call itself; there is no FreeNullMesh before the
    // check, unlike in the test above.
    ASSERT_EQ(1, m_Manager->DeleteAnimation(&info, 1));
    EXPECT_FALSE(StillLoaded(-1));
}

TEST_F(ModelAnimationManagerTest, DeletingRecordsThatHoldNothingOrNoLiveDefinition)
{
    LoadWalk();
    ClearReports();
    SInfoAnimModel* none = nullptr;
    // Giving back nothing counts as success and makes no report, so callers need not test their
    // pointer first.
    EXPECT_EQ(1, m_Manager->DeleteAnimation(&none, 0));
    SInfoAnimModel released;
    SInfoAnimModel* releasedPointer = &released;
    EXPECT_EQ(1, m_Manager->DeleteAnimation(&releasedPointer, 0));
    // A record that holds nothing is neither deleted nor cleared from the pointer. This one lives
    // on the stack and must not be freed.
    EXPECT_EQ(&released, releasedPointer);
    EXPECT_EQ("", Reports());

    // A record of an ID out of range, or of a definition no record is out of.
    for (const int id : {99, -2, m_Manager->FindAnimation(ZW("run"))}) {
        SInfoAnimModel stale;
        // 99 and -2 name no definition. The ID of "run" is valid, but its count is 0, so no record
        // of it can be out.
        stale.m_ID = id;
        stale.m_bLoad = 1;
        SInfoAnimModel* pointer = &stale;
        ClearReports();
        EXPECT_EQ(0, m_Manager->DeleteAnimation(&pointer, 0)) << id;
        EXPECT_TRUE(Reported("DeleteAnimation. Invalid id animation.")) << id;
        // The refusal leaves the record and the pointer as they were, so the caller still owns
        // what it passed in.
        EXPECT_EQ(&stale, pointer);
        EXPECT_EQ(id, stale.m_ID);
        EXPECT_EQ(1, stale.m_bLoad);
    }
    // The refused delete must not have taken the count from 0 down to -1.
    EXPECT_EQ(0, Named("run").m_CountRef);

    ClearReports();
    // Here the address of the pointer itself is null. That is an error, unlike a valid address
    // that holds a null record.
    EXPECT_EQ(0, m_Manager->DeleteAnimation(nullptr, 0));
    EXPECT_TRUE(Reported("DeleteAnimation. Null memory info."));
    EXPECT_EQ(0, m_Manager->GetAnimation(ZW("walk"), nullptr, 0, true, false));
    EXPECT_TRUE(Reported("GetAnimation. Null memory info."));
    // The call without a place for its result must not have counted a record that nobody received.
    EXPECT_EQ(0, Named("walk").m_CountRef);
}

TEST_F(ModelAnimationManagerTest, GetAnimationGivesTheEarlierRecordBackFirst)
{
    LoadWalk();
    SInfoAnimModel* info = nullptr;
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &info, 0, true, false));
    // The pointer still holds the walk record. It is given back first, which brings walk's count
    // to 0 before run's rises to 1.
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("run"), &info, 0, true, false));
    EXPECT_EQ(0, Named("walk").m_CountRef);
    EXPECT_EQ(1, Named("run").m_CountRef);
    EXPECT_EQ("run", zelplat::WideToUtf8(info->m_Name));

    ClearReports();
    // The earlier record is given back even though the new name is unknown. The caller ends up
    // with null, and an unknown name makes no report.
    EXPECT_EQ(0, m_Manager->GetAnimation(ZW("jump"), &info, 0, true, false));
    EXPECT_EQ(nullptr, info);
    EXPECT_EQ(0, Named("run").m_CountRef);
    EXPECT_EQ("", Reports());

    // An earlier record that cannot be given back is kept, not lost.
    SInfoAnimModel stale;
    stale.m_ID = 99;
    info = &stale;
    // The failed return of the old record ends the call before walk is counted. Overwriting the
    // pointer here would lose the caller's record.
    EXPECT_EQ(0, m_Manager->GetAnimation(ZW("walk"), &info, 0, true, false));
    EXPECT_EQ(&stale, info);
    EXPECT_EQ(0, Named("walk").m_CountRef);
}

TEST_F(ModelAnimationManagerTest, FreePassTakesOnlyUnusedDefinitionsAndTheirIDsAreReused)
{
    LoadWalk();
    const int walk = m_Manager->FindAnimation(ZW("walk"));
    const int run = m_Manager->FindAnimation(ZW("run"));
    const int empty = m_Manager->FindAnimation(ZW(""));
    SInfoAnimModel* info = nullptr;
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("run"), &info, 0, true, false));
    // The walk and the empty definition have no records out and go; run has one and stays.
    EXPECT_EQ(2, m_Manager->DeleteFreeAnimations());
    EXPECT_EQ(std::vector<int>{run}, m_Manager->LiveIDs());
    // Found by its ID, not by its place among the live ones.
    EXPECT_EQ(run, m_Manager->FindAnimation(ZW("run")));
    EXPECT_EQ(-1, m_Manager->FindAnimation(ZW("walk")));
    // A freed slot stays in the table but loses its name and cadres, so nothing of walk is left
    // for the next definition that takes the ID.
    EXPECT_TRUE(m_Manager->Slot(walk).m_Name.empty());
    EXPECT_TRUE(m_Manager->Slot(walk).m_Cadrs.empty());
    EXPECT_EQ(0, m_Manager->DeleteFreeAnimations());

    ASSERT_EQ(1, m_Manager->DeleteAnimation(&info, 0));
    EXPECT_EQ(1, m_Manager->DeleteFreeAnimations());
    EXPECT_TRUE(m_Manager->LiveIDs().empty());

    // The most recently freed ID first.
    TiXmlDocument document;
    const char text[] = "<R><Animation Name=\"jump\"/><Animation Name=\"fall\"/></R>";
    // The length leaves out the terminating zero of the array.
    ASSERT_TRUE(document.Parse(text, sizeof text - 1));
    TiXmlElement* jump = document.FirstChildElement()->FirstChildElement();
    ASSERT_EQ(1, m_Manager->LoadAnimation(jump));
    // Passing the first child gives the one after it, here the "fall" element.
    ASSERT_EQ(1, m_Manager->LoadAnimation(document.FirstChildElement()->IterateChildrenElement(jump)));
    // The IDs were freed in the order walk, empty, run, and they are taken from the end: "jump"
    // gets run's ID and "fall" the empty name's.
    EXPECT_EQ(run, m_Manager->FindAnimation(ZW("jump")));
    EXPECT_EQ(empty, m_Manager->FindAnimation(ZW("fall")));
    EXPECT_EQ(0, Named("jump").m_CountRef);
}

TEST_F(ModelAnimationManagerTest, ReleaseReportsTheDefinitionsStillInUse)
{
    LoadWalk();
    SInfoAnimModel* info = nullptr;
    ASSERT_EQ(1, m_Manager->GetAnimation(ZW("walk"), &info, 0, true, false));
    // The count is forced, because the manager's own calls refuse to take it below zero.
    m_Manager->Slot(m_Manager->FindAnimation(ZW("run"))).m_CountRef = -1;
    ClearReports();
    // Counts on either side of zero are reported with the name of the definition, and the
    // definitions are dropped all the same.
    m_Manager->Release();
    EXPECT_TRUE(Reported("Release. Invalid CountRef > 0 NameAnimation = walk\n")) << Reports();
    EXPECT_TRUE(Reported("Release. Invalid CountRef < 0 NameAnimation = run\n")) << Reports();
    EXPECT_TRUE(m_Manager->LiveIDs().empty());
    EXPECT_EQ(-1, m_Manager->FindAnimation(ZW("walk")));
    // The game's record is untouched and no longer counted anywhere.
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1, info->m_bLoad);
    ClearReports();
    // The manager has no definition left under this ID, so it refuses the record and the test has
    // to free it itself.
    EXPECT_EQ(0, m_Manager->DeleteAnimation(&info, 0));
    EXPECT_TRUE(Reported("DeleteAnimation. Invalid id animation."));
    delete info;
}

TEST_F(ModelAnimationManagerTest, NegativeCountsAreReportedByGetAndTheFreePass)
{
    LoadWalk();
    const int walk = m_Manager->FindAnimation(ZW("walk"));
    m_Manager->Slot(walk).m_CountRef = -1;
    SInfoAnimModel* info = nullptr;
    ClearReports();
    // A negative count is refused before any record is made, so the pointer stays null.
    EXPECT_EQ(0, m_Manager->GetAnimation(ZW("walk"), &info, 0, true, false));
    EXPECT_TRUE(Reported("GetAnimation. Invalid coutref animation."));
    EXPECT_EQ(nullptr, info);
    ClearReports();
    // The definition with the negative count is reported and freed along with the other two, hence
    // 3.
    EXPECT_EQ(3, m_Manager->DeleteFreeAnimations());
    EXPECT_TRUE(Reported("DeleteFreeAnimations. Invalid CountRef < 0"));
}

TEST_F(ModelAnimationManagerTest, LongNamesAreCutInTheRecord)
{
    const std::string name(300, 'n');
    WriteText("long.xml", "<R><Animation Name=\"" + name +
                              "\" FileModel=\"two.zelm\"><Cadr NumberModel=\"0\"/>"
                              "</Animation></R>");
    ASSERT_EQ(1, m_Manager->LoadAnimations(ZW("long.xml")));
    SInfoAnimModel* info = nullptr;
    // The definition keeps all 300 letters, because the lookup with the full name finds it. Only
    // the name inside the record is cut, to the first 259.
    ASSERT_EQ(1, m_Manager->GetAnimation(zelplat::Utf8ToWide(name).c_str(), &info, 0, true, false));
    EXPECT_EQ(name.substr(0, 259), zelplat::WideToUtf8(info->m_Name));
    EXPECT_EQ(1, m_Manager->DeleteAnimation(&info, 0));
}

TEST_F(ModelAnimationManagerTest, MembersCallEachOtherThroughTheirVirtualSlots)
{
    // A second manager on the same render system; it keeps its own definitions and counters apart
    // from the fixture's.
    CountingAnimationManager manager(m_Render.get());
    ASSERT_EQ(1, manager.LoadAnimations(ZW("walk.xml")));
    // Five "Animation" elements, each with a name looked up but the nameless one.
    EXPECT_EQ(5, manager.m_Loads);
    // The repeated "walk" and the empty name are looked up too; only the element without a Name
    // attribute is refused before the lookup.
    EXPECT_EQ(4, manager.m_Finds);
    SInfoAnimModel* info = nullptr;
    ASSERT_EQ(1, manager.GetAnimation(ZW("walk"), &info, 0, true, false));
    EXPECT_EQ(5, manager.m_Finds);
    // GetAnimation sends the caller's earlier record through DeleteAnimation even when it is null,
    // which makes one call here.
    EXPECT_EQ(1, manager.m_Deletes);
    ASSERT_EQ(1, manager.DeleteAnimation(&info, 0));
}

} // namespace
