// The diagram library, fetched the first time a preview holds a diagram: most notes have none, and compiling its 3.5 MB would hold up every page start.

export const DIAGRAM_LIBRARY_SRC = "vendor/mermaid.min.js";

let loading = null;

// Resolves with the library's global `mermaid` object, adding its classic
// script to the page on the first call. A failed load is forgotten, so the
// next diagram tries again.
export function loadDiagramLibrary() {
  if (globalThis.mermaid) return Promise.resolve(globalThis.mermaid);
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = DIAGRAM_LIBRARY_SRC;
      script.onload = () => (globalThis.mermaid ? resolve(globalThis.mermaid) : reject(new Error("the diagram library did not load")));
      script.onerror = () => reject(new Error("the diagram library did not load"));
      document.head.append(script);
    }).catch((err) => {
      loading = null;
      throw err;
    });
  }
  return loading;
}
