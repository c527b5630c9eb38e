var g_arrOutlineTime = new Array();
var g_arrOutlineName = new Array();

