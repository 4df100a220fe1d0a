// Owning wrappers over the editing services' timeline objects: the
// timeline, its groups, compositions, tracks, sources, effects and
// transitions, and holders for the secondary interfaces of a timeline
// object. Each wrapper owns one reference and answers every operation with
// true or false (false when it holds nothing or the call failed); times are
// seconds. Nothing is shown to the user here.
//
// The timeline is the system's where its nodes really work, else the one
// of our editing engine; the nodes are always made by the timeline they
// belong to.
#pragma once

#include <windows.h>

#include "edit/engine/EditingServices.h"
#include "framework/CString.h"

// One secondary interface queried from a timeline object.
template <class I>
class CTimelineHolder {
public:
    CTimelineHolder() = default;
    virtual ~CTimelineHolder() { Release(); }
    CTimelineHolder(const CTimelineHolder&) = delete;
    CTimelineHolder& operator=(const CTimelineHolder&) = delete;

    virtual bool Query(IUnknown* object)
    {
        Release();
        return object && SUCCEEDED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&m_p)));
    }
    virtual void Release()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    I* Get() const { return m_p; }

protected:
    I* m_p = nullptr;
};

class CTimelineEffectable : public CTimelineHolder<IAMTimelineEffectable> {
public:
    bool EffectInsBefore(class CTimelineObj& effect, long priority);
};

class CTimelineTransable : public CTimelineHolder<IAMTimelineTransable> {
public:
    bool TransAdd(class CTimelineObj& transition);
    // The transition at the time in the direction (the interface's search
    // direction); the object is handed to `found`.
    bool GetTransAtTime(class CTimelineObj& found, double time, long direction);
};

class CTimelineVirtualTrack : public CTimelineHolder<IAMTimelineVirtualTrack> {};
class CTimelineSplittable : public CTimelineHolder<IAMTimelineSplittable> {};

class CTimeline;

class CTimelineObj {
public:
    CTimelineObj() = default;
    virtual ~CTimelineObj();
    CTimelineObj(const CTimelineObj&) = delete;
    CTimelineObj& operator=(const CTimelineObj&) = delete;

    // Takes an existing object (one more reference) and queries the
    // class's own interfaces; false when it is not of the class.
    bool Attach(IAMTimelineObj* object, CTimeline* timeline);
    // Makes a new empty node of the class's kind in the timeline.
    virtual bool CreateNew(CTimeline& timeline);
    virtual bool QueryInterfaces();
    virtual void ReleaseInterfaces();

    bool SetSubObjectGUID(const GUID& clsid);
    bool SetPropertySetter(class CPropertySetter& setter);
    bool GetPropertySetter(class CPropertySetter& setter);
    bool SetStartStop(double start, double stop);
    bool GetStartStop(double& start, double& stop);
    // Takes the object and all its children out of the timeline.
    bool RemoveAll();

    IAMTimelineObj* GetObj() const { return m_pObj; }
    CTimeline* GetTimeline() const { return m_pTimeline; }
    bool IsEmpty() const { return m_pObj == nullptr; }

protected:
    virtual TIMELINE_MAJOR_TYPE NodeType() const { return TIMELINE_MAJOR_TYPE(0); }

    IAMTimelineObj* m_pObj = nullptr;
    CTimeline* m_pTimeline = nullptr;
};

class CTimelineComp : public CTimelineObj {
public:
    ~CTimelineComp() override { ReleaseInterfaces(); }
    bool QueryInterfaces() override;
    void ReleaseInterfaces() override;
    // Inserts a track or composition before the priority (-1 appends).
    bool VTrackInsBefore(CTimelineObj& track, long priority);

    CTimelineEffectable m_effectable;
    CTimelineTransable m_transable;
    CTimelineVirtualTrack m_virtualTrack;

protected:
    TIMELINE_MAJOR_TYPE NodeType() const override { return TIMELINE_MAJOR_TYPE_COMPOSITE; }
    IAMTimelineComp* m_pComp = nullptr;
};

class CTimelineGroup : public CTimelineComp {
public:
    ~CTimelineGroup() override { ReleaseInterfaces(); }
    bool QueryInterfaces() override;
    void ReleaseInterfaces() override;
    // An empty media type of the major type (video or audio).
    bool SetMediaType(bool video);
    // The frames a second the group is rendered at; 0 when unknown.
    double GetOutputFPS();

protected:
    TIMELINE_MAJOR_TYPE NodeType() const override { return TIMELINE_MAJOR_TYPE_GROUP; }
    IAMTimelineGroup* m_pGroup = nullptr;
};

class CTimelineTrack : public CTimelineObj {
public:
    ~CTimelineTrack() override { ReleaseInterfaces(); }
    bool QueryInterfaces() override;
    void ReleaseInterfaces() override;

    CTimelineEffectable m_effectable;
    CTimelineTransable m_transable;
    CTimelineVirtualTrack m_virtualTrack;
    CTimelineSplittable m_splittable;

protected:
    TIMELINE_MAJOR_TYPE NodeType() const override { return TIMELINE_MAJOR_TYPE_TRACK; }
    IAMTimelineTrack* m_pTrack = nullptr;
};

class CTimelineSrc : public CTimelineObj {
public:
    ~CTimelineSrc() override { ReleaseInterfaces(); }
    bool QueryInterfaces() override;
    void ReleaseInterfaces() override;
    bool SetMediaName(const char* path);
    bool GetMediaName(CString& path);
    bool SetMediaTimes(double start, double stop);
    bool GetMediaTimes(double& start, double& stop);
    bool SetMediaLength(double length);
    bool SetDefaultFPS(double fps);
    // Adds the source to the track's end.
    bool AddTo(CTimelineTrack& track);

    CTimelineSplittable m_splittable;

protected:
    TIMELINE_MAJOR_TYPE NodeType() const override { return TIMELINE_MAJOR_TYPE_SOURCE; }
    IAMTimelineSrc* m_pSrc = nullptr;
};

class CTimelineEffect : public CTimelineObj {
public:
    ~CTimelineEffect() override { ReleaseInterfaces(); }
    bool QueryInterfaces() override;
    void ReleaseInterfaces() override;

    CTimelineSplittable m_splittable;

protected:
    TIMELINE_MAJOR_TYPE NodeType() const override { return TIMELINE_MAJOR_TYPE_EFFECT; }
    IAMTimelineEffect* m_pEffect = nullptr;
};

class CTimelineTrans : public CTimelineObj {
public:
    ~CTimelineTrans() override { ReleaseInterfaces(); }
    bool QueryInterfaces() override;
    void ReleaseInterfaces() override;
    bool SetSwapInputs(bool swap);

    CTimelineSplittable m_splittable;

protected:
    TIMELINE_MAJOR_TYPE NodeType() const override { return TIMELINE_MAJOR_TYPE_TRANSITION; }
    IAMTimelineTrans* m_pTrans = nullptr;
};

class CTimeline {
public:
    CTimeline() = default;
    ~CTimeline() { Release(); }
    CTimeline(const CTimeline&) = delete;
    CTimeline& operator=(const CTimeline&) = delete;

    // Makes the timeline once (true when it exists already): the system's
    // when its nodes work, else our engine's.
    bool Create();
    void Release();
    bool AddGroup(CTimelineGroup& group);
    bool GetGroupCount(long& count);
    bool ValidateSourceNames();
    // A new empty node of the type, for the wrappers' CreateNew.
    bool CreateEmptyNode(TIMELINE_MAJOR_TYPE type, IAMTimelineObj** node);

    IAMTimeline* Get() const { return m_p; }
    bool IsOurs() const { return m_bOurs; }

private:
    IAMTimeline* m_p = nullptr;
    bool m_bOurs = false;
};
