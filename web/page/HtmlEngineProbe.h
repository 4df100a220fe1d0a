// Whether an HTML engine renders pages in this process. Asked once: a probe
// page goes into the system's HTML document object, and the engine renders
// when the document becomes complete with a body. Where no engine is
// installed (or it is switched off) the object cannot be made and the
// answer is there at once; an engine that never completes the page gets a
// short wait, once. The windows that show pages skip the browser control
// where no engine renders, instead of waiting for a page that never comes.
#pragma once

// The answer, probed at the first call and kept for the process's life.
bool HtmlEngineRenders();

// How long the probe waits at most for an engine to complete its page.
constexpr unsigned kHtmlEngineProbeMs = 1500;
