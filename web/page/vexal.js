// The web player: lays out the quiz the engine opened, listens to the answer
// fields, applies verdicts and reveals as the Windows player does, and keeps
// the answers in the browser (and in the course platform when there is one).
// The engine judges; nothing here compares an answer.
(function () {
  "use strict";

  const BRAVO = "BRAVO";
  const KIND_TEXT = 0, KIND_IMAGE = 1, KIND_AUDIO = 2, KIND_VIDEO = 3;
  const REVEAL_PICTURE = 1, REVEAL_EXPLANATION = 2, REVEAL_BOTH = 3, REVEAL_AT_END = 4;
  const PICTURE_FIELD_LIMIT = 40;   // the player's answer fields of the picture kinds hold 40 characters
  const SUSPEND_LIMIT = 4096;       // cmi.suspend_data of SCORM 1.2

  const ownScript = document.currentScript;   // set only while this script first runs

  const ui = {};   // the page's fixed elements, found once the document is parsed

  const play = {
    engine: null,
    quiz: null,
    fields: [],        // every answer field in running order: { input, verdict, question, field }
    questions: [],     // by number - 1: { number, fields, picture, explanation, media, solved, pictureHidden }
    allRevealed: false,
    storageKey: null,
    savedText: null,   // what localStorage holds for this quiz, as last written or read
    lms: null,
  };

  // ---- Messages on the page ----

  function say(text, id) {
    let line = id ? document.getElementById(id) : null;
    if (!line) {
      line = document.createElement("p");
      line.className = "problem";
      if (id) line.id = id;
      ui.problems.appendChild(line);
    }
    line.textContent = text;
    line.hidden = false;
    ui.problems.hidden = false;
  }

  function unsay(id) {
    const line = document.getElementById(id);
    if (line) line.hidden = true;
    ui.problems.hidden = !Array.prototype.some.call(ui.problems.children, (p) => !p.hidden);
  }

  function stopLoading(text) {
    const loading = document.getElementById("loading");
    if (loading) loading.remove();
    if (text) say(text);
  }

  // ---- Bytes ----

  function decodeBase64(text) {
    if (typeof text !== "string") return null;
    try {
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (e) {
      return null;
    }
  }

  // Answer pictures are stored with each byte's two halves exchanged, as in the executable.
  function unswap(bytes) {
    for (let i = 0; i < bytes.length; i++) bytes[i] = ((bytes[i] & 0x0f) << 4) | (bytes[i] >> 4);
    return bytes;
  }

  function readFileBytes(src) {
    if (/^data:/i.test(src)) {
      const comma = src.indexOf(",");
      const bytes = comma < 0 ? null : decodeBase64(src.slice(comma + 1));
      return bytes ? Promise.resolve(bytes) : Promise.reject(new Error("data"));
    }
    return fetch(src).then((response) => {
      if (!response.ok) throw new Error(String(response.status));
      return response.arrayBuffer();
    }).then((buffer) => new Uint8Array(buffer));
  }

  // ---- The bundle ----

  function bundleFiles(bundle, questionCount) {
    const files = new Map();   // "role:question" -> entry
    const list = Array.isArray(bundle.files) ? bundle.files : [];
    let damaged = !Array.isArray(bundle.files) && bundle.files !== undefined;
    for (const entry of list) {
      const good = entry && Number.isInteger(entry.question) && entry.question >= 1 &&
        entry.question <= questionCount && typeof entry.src === "string" && entry.src !== "" &&
        (entry.role === "picture" || entry.role === "answer" || entry.role === "media");
      if (good) files.set(entry.role + ":" + entry.question, entry);
      else damaged = true;
    }
    if (damaged) say("La liste des images et des sons du quiz (quiz.js) est endommagée : certaines images ou certains sons manqueront.");
    return files;
  }

  async function start() {
    for (const [name, id] of [["problems", "problems"], ["questions", "questions"], ["score", "score"], ["code", "code"], ["hideSolved", "hide-solved"]]) {
      ui[name] = document.getElementById(id);
    }
    const bundle = globalThis.vexalQuiz;
    if (!bundle || typeof bundle !== "object" || bundle.format !== 1) {
      stopLoading("Le fichier du quiz (quiz.js) est absent ou endommagé : ce quiz ne peut pas être joué. Demandez à son auteur de le publier à nouveau.");
      return;
    }
    const factory = globalThis.VexalEngine;
    if (!factory || typeof factory.create !== "function") {
      stopLoading("Le moteur du quiz (engine.js) est absent ou endommagé : ce quiz ne peut pas être joué. Demandez à son auteur de le publier à nouveau.");
      return;
    }
    let engine, opened;
    try {
      engine = await factory.create();
    } catch (e) {
      stopLoading("Le moteur du quiz (engine.js) est endommagé ou ce navigateur ne sait pas le lancer : ce quiz ne peut pas être joué.");
      return;
    }
    let quizBytes = decodeBase64(bundle.quizPackage);
    let codesBytes = decodeBase64(bundle.codesPackage);
    if (!quizBytes || !codesBytes) {
      say("Les données du quiz (quiz.js) sont endommagées : le quiz ne peut pas être lu en entier.");
      quizBytes = quizBytes || new Uint8Array(0);
      codesBytes = codesBytes || new Uint8Array(0);
    }
    try {
      opened = engine.open(quizBytes, codesBytes);
    } catch (e) {
      stopLoading("Le moteur du quiz n'a pas pu lire ce quiz : il ne peut pas être joué.");
      return;
    }
    stopLoading();
    for (const message of opened.messages || []) say(message.title ? message.title + " : " + message.text : message.text);

    play.engine = engine;
    play.quiz = opened.quiz;
    if (typeof bundle.id === "string" && /^[0-9a-f]{16}$/i.test(bundle.id)) play.storageKey = "vexal:" + bundle.id;
    else say("L'identité du quiz (quiz.js) est endommagée : les réponses ne seront pas gardées dans ce navigateur.");

    const files = bundleFiles(bundle, play.quiz.questionCount);
    showHeader(play.quiz);
    buildQuestions(play.quiz, files);
    play.lms = openLms();
    // On a shared computer each learner of the platform keeps answers of their own.
    const learner = play.lms ? play.lms.learner() : "";
    if (play.storageKey && learner) play.storageKey += ":" + learner;
    restoreAnswers();
    listenForLeaving();
    registerOfflineCopy(bundle);
  }

  // ---- Header ----

  // The credit link is a text of the quiz; only web addresses become links.
  function creditHref(text) {
    if (/^https?:\/\/[^\s]+$/i.test(text)) return text;
    if (/^[a-z0-9-]+(\.[a-z0-9-]+)+(\/[^\s]*)?$/i.test(text)) return "https://" + text;
    return null;
  }

  function showHeader(quiz) {
    document.title = quiz.title;
    document.getElementById("title").textContent = quiz.title;
    document.getElementById("author").textContent = quiz.author;
    document.getElementById("explanation").textContent = quiz.explanation;
    document.getElementById("caption").textContent = quiz.creditCaption || "";
    if (/^#[0-9a-f]{6}$/i.test(quiz.background)) document.body.style.backgroundColor = quiz.background;
    const href = quiz.creditLink ? creditHref(quiz.creditLink) : null;
    const link = document.getElementById("credit-link");
    const text = document.getElementById("credit-text");
    if (href) {
      link.href = href;
      link.rel = "noopener";
      link.target = "_blank";
      link.textContent = quiz.creditLink;
      link.hidden = false;
    } else if (quiz.creditLink) {
      text.textContent = quiz.creditLink;
      text.hidden = false;
    }
    if (quiz.kind === KIND_IMAGE) {
      document.getElementById("hide-line").hidden = false;
      ui.hideSolved.addEventListener("change", relayoutRows);
    }
    ui.score.textContent = "0 / " + quiz.questionCount;
  }

  // ---- Questions ----

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function visuallyHidden(text) {
    return element("span", "visually-hidden", text);
  }

  function answerField(quiz, question, field, running) {
    const input = element("input", "answer");
    input.type = "text";
    input.id = "answer-" + running;
    input.setAttribute("autocapitalize", "off");
    input.setAttribute("autocorrect", "off");
    input.setAttribute("autocomplete", "off");
    input.setAttribute("spellcheck", "false");
    input.setAttribute("enterkeyhint", "done");
    if (quiz.kind !== KIND_TEXT) input.maxLength = PICTURE_FIELD_LIMIT;
    const verdict = element("output", "verdict", "?");
    verdict.id = "verdict-" + running;
    verdict.htmlFor = input.id;
    verdict.setAttribute("aria-live", "polite");
    const spread = element("button", "spread", "F1");
    spread.type = "button";
    spread.setAttribute("aria-label", "F1 : essayer cette réponse dans toutes les cases pas encore justes");
    const entry = { input, verdict, question, field, running };
    listenToField(entry, spread);
    play.fields.push(entry);
    return { input, verdict, spread };
  }

  function buildQuestions(quiz, files) {
    const A = quiz.answersPerQuestion === 2 ? 2 : 1;
    if (quiz.kind === KIND_TEXT) ui.questions.appendChild(element("ol", "text-rows"));
    else if (quiz.kind >= KIND_IMAGE && quiz.kind <= KIND_VIDEO) ui.questions.appendChild(element("ol", "cards kind-" + quiz.kind));
    else return;   // a kind the player does not know builds nothing
    const list = ui.questions.lastChild;
    for (let q = 1; q <= quiz.questionCount; q++) {
      const source = quiz.questions[Math.min(q, quiz.questions.length) - 1] || { prompt: "", explanation: "" };
      const question = { number: q, fields: [], picture: null, explanation: null, media: null, solved: false, pictureHidden: false, answerPicture: files.get("answer:" + q) };
      play.questions.push(question);
      const item = element("li", quiz.kind === KIND_TEXT ? "text-row" : "card");
      item.id = "question-" + q;
      list.appendChild(item);
      if (quiz.kind === KIND_TEXT) buildTextRow(quiz, question, source, item, A);
      else buildCard(quiz, question, source, item, A, files);
    }
  }

  function buildTextRow(quiz, question, source, item, A) {
    item.appendChild(element("span", "number", question.number + "."));
    const prompt = element("label", "prompt", source.prompt);
    item.appendChild(prompt);
    for (let k = 1; k <= A; k++) {
      const running = (question.number - 1) * A + k;
      const made = answerField(quiz, question, k, running);
      prompt.htmlFor = prompt.htmlFor || made.input.id;
      if (k > 1) made.input.setAttribute("aria-label", source.prompt + " (réponse " + k + ")");
      const box = element("span", "entry");
      box.append(made.input, made.spread);
      item.append(box, made.verdict);
      question.fields.push(play.fields[play.fields.length - 1]);
    }
  }

  function buildCard(quiz, question, source, item, A, files) {
    const q = question.number;
    const heading = element("h2", "number");
    heading.append(visuallyHidden("Question "), String(q) + ".");
    item.appendChild(heading);
    if (quiz.kind === KIND_IMAGE) item.appendChild(pictureBox(question, files.get("picture:" + q)));
    else item.appendChild(mediaBox(quiz, question, files.get("media:" + q)));
    const answers = element("div", "answers");
    for (let k = 1; k <= A; k++) {
      const running = (q - 1) * A + k;
      const made = answerField(quiz, question, k, running);
      const caption = A === 2 ? (quiz["answerLabel" + k] || "Réponse " + k) : "Réponse";
      const label = element("label", A === 2 ? "column" : "column visually-hidden", caption);
      label.htmlFor = made.input.id;
      if (A === 2) label.appendChild(visuallyHidden(" à la question " + q));
      else label.textContent = "Réponse à la question " + q;
      const line = element("div", "answer-line");
      line.append(label, made.input, made.spread, made.verdict);
      answers.appendChild(line);
      question.fields.push(play.fields[play.fields.length - 1]);
    }
    item.appendChild(answers);
    if (quiz.revealMode > 1) {
      question.explanation = element("p", "reveal", source.explanation);
      question.explanation.hidden = true;
      item.appendChild(question.explanation);
    }
  }

  const missingPictures = [];

  function pictureBox(question, file) {
    const box = element("div", "picture-box");
    if (!file) return box;
    const img = element("img", "picture");
    img.alt = "Image de la question " + question.number;
    img.loading = question.number <= 3 ? "eager" : "lazy";   // the first row at once, the rest as it nears the screen
    img.decoding = "async";
    img.addEventListener("error", () => {
      if (img.dataset.answer) return;   // the answer picture failed: the question picture stays (below)
      const problem = element("p", "file-problem", "L'image de cette question est introuvable ou illisible (" + fileName(file.src) + ").");
      box.replaceChildren(problem);
      missingPictures.push(question.number);
      say((missingPictures.length === 1 ? "Une image du quiz est introuvable ou illisible (question " : "Des images du quiz sont introuvables ou illisibles (questions ") +
        missingPictures.sort((a, b) => a - b).join(", ") + ") : le reste du quiz se joue normalement.", "missing-picture");
    });
    img.src = file.src;
    box.appendChild(img);
    question.picture = img;
    return box;
  }

  function fileName(src) {
    return /^data:/i.test(src) ? "donnée intégrée" : src;
  }

  function mediaBox(quiz, question, file) {
    const box = element("div", "media-box");
    const q = question.number;
    const what = quiz.kind === KIND_AUDIO ? "le son" : "le film";
    if (!file) {
      box.appendChild(element("p", "file-problem", "Pas de " + (quiz.kind === KIND_AUDIO ? "son" : "film") + " pour cette question."));
      return box;
    }
    const media = element(quiz.kind === KIND_AUDIO ? "audio" : "video", "media");
    media.preload = quiz.kind === KIND_AUDIO ? "none" : "metadata";
    if (quiz.kind === KIND_VIDEO) {
      media.setAttribute("playsinline", "");
      media.setAttribute("aria-label", "Film de la question " + q);
    }
    if (file.type) {
      const source = element("source");
      source.src = file.src;
      source.type = file.type;
      source.addEventListener("error", () => mediaProblem(question, box, what, file));
      media.appendChild(source);
    } else {
      media.src = file.src;
      media.addEventListener("error", () => mediaProblem(question, box, what, file));
    }
    const buttons = element("div", "media-buttons");
    const start = element("button", "play", "Lecture");
    start.type = "button";
    start.setAttribute("aria-label", "Lecture de la question " + q);
    const stop = element("button", "stop", "Arrêt");
    stop.type = "button";
    stop.setAttribute("aria-label", "Arrêt de la question " + q);
    start.addEventListener("click", () => startMedia(question, box, what, file));
    stop.addEventListener("click", () => stopMedia(question));
    buttons.append(start, stop);
    box.append(media, buttons);
    question.media = media;
    return box;
  }

  function mediaProblem(question, box, what, file) {
    if (box.querySelector(".file-problem")) return;
    if (question.media && question.media.tagName === "VIDEO") question.media.hidden = true;   // no black box for a film that cannot play
    box.appendChild(element("p", "file-problem", "Ce navigateur ne sait pas lire " + what + " de cette question (" + fileName(file.src) + (file.type ? ", " + file.type : "") + ")."));
  }

  // One sound or film at a time, as in the player.
  function startMedia(question, box, what, file) {
    for (const other of play.questions) if (other !== question && other.media) stopMedia(other);
    const media = question.media;
    try { media.currentTime = 0; } catch (e) { /* not loaded yet */ }
    const started = media.play();
    if (started && started.catch) started.catch(() => mediaProblem(question, box, what, file));
  }

  function stopMedia(question) {
    const media = question.media;
    media.pause();
    try { media.currentTime = 0; } catch (e) { /* not loaded yet */ }
  }

  // ---- Answer entry ----

  function listenToField(entry, spread) {
    const input = entry.input;
    let selectOnMouseUp = false;
    input.addEventListener("focus", () => { input.select(); selectOnMouseUp = true; });
    input.addEventListener("mouseup", (event) => { if (selectOnMouseUp) event.preventDefault(); selectOnMouseUp = false; });
    input.addEventListener("blur", () => checkAnswer(entry));
    input.addEventListener("input", saveAnswers);
    input.addEventListener("keydown", (event) => {
      if (event.key === "F1" || (event.key === "Enter" && !event.isComposing)) event.preventDefault();
    });
    input.addEventListener("keyup", (event) => {
      if (event.key === "Enter" && !event.isComposing) checkAnswer(entry);
      else if (event.key === "F1") propagateAnswer(entry);
    });
    // The button stands for F1 where there is no keyboard: it keeps the field's focus.
    spread.addEventListener("pointerdown", (event) => event.preventDefault());
    spread.addEventListener("mousedown", (event) => event.preventDefault());
    spread.addEventListener("click", () => propagateAnswer(entry));
  }

  // F1: the field's text goes to every field not yet right, each judged as the
  // focus would pass through it in the player, and the focus ends where it began.
  function propagateAnswer(origin) {
    const text = origin.input.value;
    let focused = origin;
    for (const entry of play.fields) {
      if (entry.verdict.textContent === BRAVO) continue;
      entry.input.value = text;
      if (entry !== focused) {
        checkAnswer(focused);
        focused = entry;
      }
    }
    if (focused !== origin) checkAnswer(focused);
    saveAnswers();
    if (document.activeElement !== origin.input) origin.input.focus();
  }

  // ---- Verdicts and reveals ----

  const VERDICT_CLASSES = { "BRAVO": "verdict-bravo", "FAUX": "verdict-wrong", "Anagramme": "verdict-anagram", "?": "" };

  function showVerdict(entry, verdict) {
    entry.verdict.textContent = verdict;
    const shade = verdict in VERDICT_CLASSES ? VERDICT_CLASSES[verdict] : "verdict-near";
    entry.verdict.className = "verdict " + shade;
  }

  function checkAnswer(entry) {
    const old = entry.verdict.textContent;
    const typed = entry.input.value;
    const verdict = play.engine.judge(entry.question.number, entry.field, typed);
    const held = play.engine.playerText(typed);
    if (held !== typed) entry.input.value = held;
    if (verdict !== old) {
      showVerdict(entry, verdict);
      applyReveals(entry, verdict);
      refreshScore();
    }
    saveAnswers();
    reportToLms();
  }

  function applyReveals(entry, verdict) {
    const question = entry.question;
    const mode = play.quiz.revealMode;
    if (verdict !== BRAVO) {
      if (question.explanation) question.explanation.hidden = true;
      play.allRevealed = false;
    } else if (question.fields.every((f) => play.engine.judge(question.number, f.field, f.input.value) === BRAVO)) {
      // Solved when every field's current text is right, whatever its label still says.
      question.solved = true;
      if ((mode === REVEAL_EXPLANATION || mode === REVEAL_BOTH) && question.explanation) question.explanation.hidden = false;
      if (mode === REVEAL_PICTURE || mode === REVEAL_BOTH) showAnswerPicture(question);
    }
    if (mode === REVEAL_AT_END && !play.allRevealed && play.fields.every((f) => f.verdict.textContent === BRAVO)) {
      play.allRevealed = true;
      for (const q of play.questions) if (q.explanation) q.explanation.hidden = false;
    }
  }

  function showAnswerPicture(question) {
    const file = question.answerPicture;
    if (!file || !question.picture || question.picture.dataset.answer) return;
    const img = question.picture;
    const put = (url) => {
      const previous = img.src;
      img.dataset.answer = "1";
      // An answer picture that does not decode leaves the question's picture in its box.
      img.addEventListener("error", () => {
        img.src = previous;
        delete img.dataset.answer;
      }, { once: true });
      img.src = url;
      img.alt = "Image-réponse de la question " + question.number;
    };
    if (!file.swapped) {
      put(file.src);
      return;
    }
    readFileBytes(file.src).then((bytes) => {
      put(URL.createObjectURL(new Blob([unswap(bytes)], { type: file.type || "application/octet-stream" })));
    }, () => {
      say("L'image-réponse de la question " + question.number + " ne peut pas être lue" +
        (location.protocol === "file:" && !/^data:/i.test(file.src) ? " depuis le disque : ouvrez le quiz par un site web pour la voir." : "."), "answer-picture");
    });
  }

  function foundCount() {
    return play.questions.filter((q) => q.fields.length > 0 && q.fields.every((f) => f.verdict.textContent === BRAVO)).length;
  }

  function refreshScore() {
    const found = foundCount();
    ui.score.textContent = found + " / " + play.quiz.questionCount;
    ui.code.textContent = play.engine.code(found);
    relayoutRows();
  }

  // "Cacher": the pictures of solved questions go while the box is checked, with
  // their explanations; clearing it brings every one back.
  function relayoutRows() {
    if (play.quiz.kind !== KIND_IMAGE) return;
    const hiding = ui.hideSolved.checked;
    for (const question of play.questions) {
      if (hiding && question.solved && !question.pictureHidden) setPictureShown(question, false);
      else if (!hiding && question.pictureHidden) setPictureShown(question, true);
    }
  }

  function setPictureShown(question, shown) {
    question.pictureHidden = !shown;
    const box = document.querySelector("#question-" + question.number + " .picture-box");
    if (box) box.hidden = !shown;
    if (question.explanation) question.explanation.hidden = !shown;
  }

  // ---- Keeping the answers ----

  function currentAnswers() {
    return play.fields.map((f) => f.input.value);
  }

  function parseAnswers(text) {
    const data = JSON.parse(text);
    const list = Array.isArray(data) ? data : data && data.answers;
    if (!Array.isArray(list)) throw new Error("format");
    return list.map((a) => (typeof a === "string" ? a : ""));
  }

  function storedAnswers() {
    if (!play.storageKey) return null;
    let text;
    try {
      text = localStorage.getItem(play.storageKey);
    } catch (e) {
      say("Ce navigateur ne laisse pas garder les réponses : elles seront perdues en fermant la page.", "storage-problem");
      play.storageKey = null;
      return null;
    }
    play.savedText = text;
    if (text === null) return null;
    try {
      return parseAnswers(text);
    } catch (e) {
      // Kept aside rather than overwritten by the next answer.
      try { localStorage.setItem(play.storageKey + ":illisible", text); } catch (ignored) { /* full */ }
      say("Les réponses gardées dans ce navigateur pour ce quiz sont illisibles : le quiz repart de zéro.");
      return null;
    }
  }

  function restoreAnswers() {
    let answers = storedAnswers();
    const fromLms = play.lms ? play.lms.suspended() : null;
    if (fromLms) answers = fromLms;
    for (let i = 0; i < play.fields.length; i++) {
      let text = answers && i < answers.length ? answers[i] : "";
      const input = play.fields[i].input;
      if (input.maxLength > 0) text = text.slice(0, input.maxLength);
      input.value = text;
    }
    // Every field judged once, in order, as the player does when it builds its pane.
    for (const entry of play.fields) checkAnswer(entry);
  }

  function saveAnswers() {
    if (!play.storageKey || !play.engine) return;
    const text = JSON.stringify({ answers: currentAnswers() });
    if (text === play.savedText) return;
    try {
      localStorage.setItem(play.storageKey, text);
      play.savedText = text;
      unsay("storage-problem");
    } catch (e) {
      say("Le stockage de ce navigateur est plein : vos dernières réponses ne sont pas gardées (celles gardées avant le restent). Libérez de la place, ou gardez cette page ouverte.", "storage-problem");
    }
  }

  function listenForLeaving() {
    window.addEventListener("pagehide", () => {
      saveAnswers();
      if (play.lms) play.lms.finish(foundCount() === play.quiz.questionCount);
    });
    document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") saveAnswers(); });
  }

  // ---- Course platform (SCORM 1.2) ----

  function findApiFrom(start) {
    let win = start;
    for (let depth = 0; win && depth < 10; depth++) {
      try {
        if (win.API && typeof win.API.LMSInitialize === "function") return win.API;
      } catch (e) { /* a frame of another site */ }
      if (!win.parent || win.parent === win) break;
      win = win.parent;
    }
    return null;
  }

  function openLms() {
    let api = findApiFrom(window);
    if (!api) {
      try { if (window.opener) api = findApiFrom(window.opener); } catch (e) { api = null; }
    }
    if (!api) return null;
    if (String(api.LMSInitialize("")) !== "true") {
      say("La plateforme de formation n'a pas ouvert la session : le score ne lui sera pas transmis.");
      return null;
    }
    let lastReport = null, finished = false;
    return {
      learner() {
        return String(api.LMSGetValue("cmi.core.student_id") || "");
      },
      suspended() {
        const text = String(api.LMSGetValue("cmi.suspend_data") || "");
        if (text === "") return null;
        try {
          return parseAnswers(text);
        } catch (e) {
          say("Les réponses gardées par la plateforme de formation sont illisibles : celles de ce navigateur sont reprises.");
          return null;
        }
      },
      report(found, total, answers) {
        const values = [
          ["cmi.core.score.raw", String(found)],
          ["cmi.core.score.min", "0"],
          ["cmi.core.score.max", String(total)],
          ["cmi.core.lesson_status", found === total ? "passed" : "incomplete"],
          ["cmi.suspend_data", suspendText(answers)],
        ];
        const key = JSON.stringify(values);
        if (key === lastReport || finished) return;
        lastReport = key;
        for (const [name, value] of values) api.LMSSetValue(name, value);
        api.LMSCommit("");
      },
      finish(allFound) {
        if (finished) return;
        api.LMSSetValue("cmi.core.exit", allFound ? "" : "suspend");
        api.LMSCommit("");
        api.LMSFinish("");
        finished = true;
      },
    };
  }

  // The answers as a JSON list, trailing empty ones left out; when that passes
  // the platform's 4096 characters, the longest answers are cut first.
  function suspendText(answers) {
    const list = answers.slice();
    while (list.length && list[list.length - 1] === "") list.pop();
    let text = JSON.stringify(list);
    while (text.length > SUSPEND_LIMIT) {
      let longest = 0;
      for (let i = 1; i < list.length; i++) if (list[i].length > list[longest].length) longest = i;
      list[longest] = list[longest].slice(0, Math.floor(list[longest].length / 2));
      text = JSON.stringify(list);
    }
    return text;
  }

  function reportToLms() {
    if (play.lms) play.lms.report(foundCount(), play.quiz.questionCount, currentAnswers());
  }

  // ---- Offline copy ----

  function registerOfflineCopy(bundle) {
    // The one-file form carries this script inline and has no service worker.
    const inline = !ownScript || !ownScript.src;
    if (inline || location.protocol === "file:" || !window.isSecureContext || !("serviceWorker" in navigator)) return;
    const files = (Array.isArray(bundle.files) ? bundle.files : []).map((f) => f && f.src).filter((s) => typeof s === "string" && !/^data:/i.test(s));
    navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready).then((registration) => {
      if (registration.active) registration.active.postMessage({ type: "vexal-keep", files });
    }).catch(() => { /* the page plays online all the same */ });
  }

  // Inline in the one-file form, this may run before the body is there.
  const begin = () => start().catch(() => stopLoading("Ce quiz n'a pas pu démarrer dans ce navigateur."));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", begin, { once: true });
  else begin();
})();
