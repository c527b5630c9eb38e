var g_xHotSpot = 0;
var g_yHotSpot = 0;
function SetMouseHotSpot(x, y)
{
   g_xHotSpot = x;
   g_yHotSpot = y;
}
function CreateMouseDiv()
{
   var newDivobj;
   newDivobj = document.createElement("Div");
   document.all.SlideObj.insertBefore(newDivobj, document.all.SlideObj.firstChild);
   newDivobj.id = "mouseDiv";
   newDivobj.style.position = "relative";
   newDivobj.style.top = -100;
   newDivobj.style.zIndex = 1000;
   newDivobj.innerHTML = "<img src='mouse.gif'>";
}
function MoveMouse(intX, intY, intScaleX, intScaleY)
{
   if (document.all.mouseDiv)
   {
       var intMaxX = document.all.SlideObj.style.pixelWidth - document.all.mouseDiv.style.pixelWidth;
       var intMaxY = document.all.SlideObj.style.pixelHeight - document.all.mouseDiv.style.pixelHeight;
       var intRealX = intX * intMaxX / intScaleX;
       var intRealY = intY * intMaxY / intScaleY;
       if (intRealX < 0 || intRealX > intMaxX) intRealX = -1000;
       if (intRealY < 0 || intRealY > intMaxY) intRealY = -1000;
       document.all.mouseDiv.style.left = intRealX - g_xHotSpot;
       document.all.mouseDiv.style.top = intRealY - g_yHotSpot;
   }
}
function DocumentOnClick()
{
   if (SlideObj.clicktype == "1")
   {
       DocumentOnClick1();
   }
   else
   {
       event.cancelBubble = true;
       return false;
   }
}
function ShowMouse(blnShowMouse)
{
   if (blnShowMouse)
       document.all.mouseDiv.style.display = "";
   else
       document.all.mouseDiv.style.display = "none";
}
function GoNext(){
   SlideObj.clicktype = "1";
   SlideObj.click();
   SlideObj.clicktype = "";
}
function IsPPTXp()
{
   try
   {
        if (gSldStack) return true;
   }
   catch(e) { return false; }
}
function HasInternalAnimation()
{
   if (IsPPTXp())
       return ( g_animUseRuntime && g_animMainSequence && g_animMainSequence.cangonext );
   else //Version 2000
       return ( g_animManager && ( g_animManager.m_curBuild > 0 ) );
}
// ª√µ∆∆¨∑≈”≥Ω≈±æ
var gSlides = new Array("slide0001.htm", "slide0002.htm", "slide0003.htm");
var gSlideWidth = 960;
var gSlideHeight = 720;
var gSldStack = true;
var g_animUseRuntime = false;
var g_animMainSequence = null;
var g_animManager = null;

// The inline pixel sizes Internet Explorer gave every style.
if (typeof CSSStyleDeclaration != "undefined" && !("pixelWidth" in CSSStyleDeclaration.prototype))
{
   Object.defineProperty(CSSStyleDeclaration.prototype, "pixelWidth", {
      get: function() { return parseInt(this.width) || 0; },
      set: function(v) { this.width = v + "px"; } });
   Object.defineProperty(CSSStyleDeclaration.prototype, "pixelHeight", {
      get: function() { return parseInt(this.height) || 0; },
      set: function(v) { this.height = v + "px"; } });
}

function CurrentSlideIndex()
{
   var name = decodeURIComponent(location.pathname.substring(location.pathname.lastIndexOf("/") + 1));
   for (var i = 0; i < gSlides.length; i++)
      if (gSlides[i].toLowerCase() == name.toLowerCase()) return i;
   return -1;
}

function GoToSlide(i)
{
   if (i < 0) return;
   if (i >= gSlides.length) { EndShow(); return; }
   location.href = gSlides[i];
}

// The slide keeps its proportions and fills the window.
function FitSlide()
{
   var obj = document.getElementById("SlideObj");
   var w = window.innerWidth, h = window.innerHeight;
   if (w * gSlideHeight > h * gSlideWidth) w = Math.round(h * gSlideWidth / gSlideHeight);
   else h = Math.round(w * gSlideHeight / gSlideWidth);
   obj.style.width = w + "px";
   obj.style.height = h + "px";
}

function LoadSld()
{CreateMouseDiv();document.body.onkeydown = _KPH;
   FitSlide();
   window.onresize = FitSlide;
   document.onclick = DocumentOnClick;
   document.onkeydown = _KPH;
   document.oncontextmenu=function(){return false};;
}

function DocumentOnClick1()
{
   if (AM_ShowShapes()) return;
   GoToSlide(CurrentSlideIndex() + 1);
}

function EndShow()
{return false;
   if (parent.EndOfShow) parent.EndOfShow();
}

function AM_Peek()
{
   return false;
}

function AM_ShowShapes()
{return AM_Peek();
   return false;
}

function _KPH()
{if (event.keyCode == 27) parent.parent.ToggleFullScreen(false); event.returnValue = false; return;
   var key = event.keyCode;
   if (key == 27) { if (parent.parent.ToggleFullScreen) parent.parent.ToggleFullScreen(false); return; }
   if (key == 37 || key == 33 || key == 8) GoToSlide(CurrentSlideIndex() - 1);
   else GoToSlide(CurrentSlideIndex() + 1);
}
